/*
 * Checks the writer's number format and its compact text, using the reader to go back the other
 * way. Doubles are formatted, compared with the expected spelling and read again to the same
 * value. Whole documents are read, written and read once more, and the second writing must equal
 * the first.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/reader.hpp"

namespace orvane::json {
namespace {

TEST(JsonWriter, DoublesTakeTheShortestFormInPlainOrExponentNotation) {
  struct Case {
    double number;
    const char* written;
  };
  // Plain notation runs from 0.00001 up to just below 1e16, and a whole number keeps .0 there so
  // that it reads back as floating. Outside that range the exponent form is used.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5.0, "5.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.25e17, "1.25e17"},
      {1e21, "1e21"},
      {-1e300, "-1e300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_double(c.number), c.written) << c.written;
    const auto back = parse(c.written);
    ASSERT_TRUE(back.ok()) << c.written;
    const double read = *back.value.as_double();
    EXPECT_EQ(read, c.number) << c.written;
    // -0.0 == 0.0 is true, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(read), std::signbit(c.number)) << c.written;
  }
}

TEST(JsonWriter, StoredValuesRoundTripCompactly) {
  struct Case {
    const char* sent;
    const char* stored;
  };
  const Case cases[] = {
      {" { \"b\" : [ 1 , 2.50 , -3 ] , \"a\" : { } } ", R"({"a":{},"b":[1,2.5,-3]})"},
      {"[1e+21, 1E2, 100, -0, 0.0]", "[1e21,100.0,100,-0.0,0.0]"},
      {"[true,false,null,[],\"\"]", R"([true,false,null,[],""])"},
      {R"("\u0001\u001f\u007f \" \\ / \b\t\n\f\r é😀")", "\"\\u0001\\u001f\x7f \\\" \\\\ / \\b\\t\\n\\f\\r é😀\""},
      {R"({"alerts":[],"version":1,"realmKey":"[\"o\",\"a\"]"})",
       R"({"alerts":[],"realmKey":"[\"o\",\"a\"]","version":1})"},
  };
  for (const auto& c : cases) {
    const auto read = parse(c.sent);
    ASSERT_TRUE(read.ok()) << c.sent << ": " << read.error;
    const std::string stored = to_compact(read.value);
    EXPECT_EQ(stored, c.stored) << c.sent;
    const auto again = parse(stored);
    ASSERT_TRUE(again.ok()) << stored;
    EXPECT_EQ(to_compact(again.value), stored);
  }
}

}  // namespace
}  // namespace orvane::json
