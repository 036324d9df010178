/*
 * Pins down what parse accepts, what it answers for each refusal and which value it builds.
 * Refusals are compared by their full message with line and column, and by the outermost member
 * that held the fault. Accepted texts are checked through the value's accessors or through
 * to_compact, so a few of these tests depend on the writer as well. Nesting is tested at the
 * limit, one past it and far beyond it.
 */
#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.hpp"

namespace orvane::json {
namespace {

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, NestingLimitIsInclusive) {
  EXPECT_TRUE(parse(nested_arrays(kMaxNestingDepth)).ok());
  const auto too_deep = parse(nested_arrays(kMaxNestingDepth + 1));
  // The column is that of the first bracket over the limit: with 127 levels allowed, the 128th is
  // refused.
  EXPECT_EQ(too_deep.error, "recursion limit exceeded at line 1 column 128");
  EXPECT_TRUE(too_deep.value.is_null());

  std::string objects;
  for (int i = 0; i < kMaxNestingDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kMaxNestingDepth, '}');
  EXPECT_TRUE(parse(objects).ok());
  // Arrays and objects share one depth count, so a single array around objects already at the
  // limit is one level too many.
  EXPECT_FALSE(parse("[" + objects + "]").ok());
}

TEST(JsonReader, HugeNestingIsRefusedWithoutExhaustingTheStack) {
  // Over eight million open brackets would overflow the stack of a parser that recursed for each;
  // the error at column 128 shows that reading stops at the limit.
  const std::string opening(8 * 1024 * 1024, '[');
  EXPECT_EQ(parse(opening).error, "recursion limit exceeded at line 1 column 128");
  std::string mixed;
  for (int i = 0; i < 1'000'000; ++i) mixed += "{\"k\":[";
  EXPECT_FALSE(parse(mixed).ok());
}

TEST(JsonReader, RefusesWithDescriptionAndPosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 \t\r\n", nullptr},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1]\n\n  ]", "trailing characters at line 3 column 3"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"\f1", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"NaN", "expected value at line 1 column 1"},
      {"-Infinity", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 1"},
      {"[-1e309]", "number out of range at line 1 column 2"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 8"},
      {"\"\\ud800x\"", "invalid unicode code point at line 1 column 8"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xC3\x28\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xE2\x82\"", "invalid unicode code point at line 1 column 2"},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.text);
    EXPECT_EQ(result.error, c.error ? c.error : "") << c.text;
  }
}

TEST(JsonReader, RefusalNamesTheOutermostMemberWhoseValueHeldTheFault) {
  struct Case {
    const char* text;
    const char* member;
  };
  // A fault deep in b's value is charged to b, not to the inner c. The member stays empty when the
  // fault lies between members, in a key, after the object, or under an outermost array.
  const Case cases[] = {
      {R"({"a":1,"b":{"c":[1,"\ud800"]},"d":2})", "b"},
      {R"({"a":1,"b":1e400})", "b"},
      {R"({"a":"x","a":[1,})", "a"},
      {R"({"a":1,"b":)", "b"},
      {R"({"a":1 "b":2})", ""},
      {R"({"a":1,"\ud800":2})", ""},
      {R"({"a":1} x)", ""},
      {R"([{"a":"\ud800"}])", ""},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.text);
    EXPECT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.member, c.member) << c.text;
  }
}

TEST(JsonReader, RepeatedKeyKeepsItsLastValueAndMembersSortByBytes) {
  // Byte order puts Z (5A) before a (61), and é, whose first byte is C3, after z (7A). Of the two
  // b members only [2] remains.
  const auto result = parse(R"({"b":1,"a":{"z":0,"Z":0,"é":0,"aa":0},"b":[2],"":null})");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(to_compact(result.value), R"({"":null,"a":{"Z":0,"aa":0,"z":0,"é":0},"b":[2]})");
}

TEST(JsonReader, NumberKinds) {
  struct Case {
    const char* text;
    Kind kind;
    const char* written;
  };
  // The integer kinds end at 18446744073709551615 and -9223372036854775808; one step further gives
  // a floating value. -0 is floating too, which keeps its sign. A number too small for a double,
  // such as 1e-400, becomes zero and is not refused as 1e400 is.
  const Case cases[] = {
      {"0", Kind::unsigned_integer, "0"},
      {"18446744073709551615", Kind::unsigned_integer, "18446744073709551615"},
      {"-1", Kind::negative_integer, "-1"},
      {"-9223372036854775808", Kind::negative_integer, "-9223372036854775808"},
      {"-9223372036854775809", Kind::floating, "-9.223372036854776e18"},
      {"18446744073709551616", Kind::floating, "1.8446744073709552e19"},
      {"-0", Kind::floating, "-0.0"},
      {"1.0", Kind::floating, "1.0"},
      {"1e3", Kind::floating, "1000.0"},
      {"3E0", Kind::floating, "3.0"},
      {"1e-400", Kind::floating, "0.0"},
      {"-1e-400", Kind::floating, "-0.0"},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.text);
    ASSERT_TRUE(result.ok()) << c.text << ": " << result.error;
    EXPECT_EQ(result.value.kind(), c.kind) << c.text;
    EXPECT_EQ(to_compact(result.value), c.written) << c.text;
  }
  EXPECT_EQ(parse("-9223372036854775808").value.as_int64(), INT64_MIN);
  // as_int64 answers nothing for 2^63, which fits only the unsigned kind, and nothing for 3.0,
  // although it is whole; as_double does accept the integer 7.
  EXPECT_EQ(parse("9223372036854775808").value.as_int64(), std::nullopt);
  EXPECT_EQ(parse("3.0").value.as_int64(), std::nullopt);
  EXPECT_EQ(parse("7").value.as_double(), 7.0);
}

TEST(JsonReader, StringEscapesDecodeToUtf8) {
  const auto result = parse(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\ud83d\ude00 é€😀")");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.value.as_string(), "\"\\/\b\f\n\r\tAé€😀 é€😀");
  // The length 3 is needed because a string built from the pointer alone would end at the zero
  // byte.
  EXPECT_EQ(parse("\"a\\u0000b\"").value.as_string(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace orvane::json
