/*
 * Reads small JSON texts and checks the words describe gives for each value, then how invalid_type
 * joins those words with what was expected.
 */
#include "json/describe.hpp"

#include <gtest/gtest.h>

#include "json/reader.hpp"

namespace orvane::json {
namespace {

TEST(JsonDescribe, NamesEachKindOfValue) {
  struct Case {
    const char* text;
    const char* description;
  };
  // The wording follows the kind a number was read as, so -0 and 18446744073709551616, one above
  // the largest unsigned 64-bit integer, count as floating point. Arrays and objects are named
  // without their contents.
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-7", "integer `-7`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {"-0", "floating point `-0.0`"},
      {"18446744073709551616", "floating point `1.8446744073709552e19`"},
      {R"("say \"hi\" \\ \n")", R"(string "say \"hi\" \\ \n")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    const auto read = parse(c.text);
    ASSERT_TRUE(read.ok()) << c.text;
    EXPECT_EQ(describe(read.value), c.description) << c.text;
  }
}

TEST(JsonDescribe, InvalidTypeNamesValueAndExpectation) {
  EXPECT_EQ(invalid_type(Value(5), "a string"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(invalid_type(Value("x"), "struct HttpRequest"), "invalid type: string \"x\", expected struct HttpRequest");
}

}  // namespace
}  // namespace orvane::json
