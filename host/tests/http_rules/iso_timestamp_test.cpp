// The UTC time stamp of a ladder search's date bound and of a listing's bump time.
#include <gtest/gtest.h>

#include "modules/orvane_http/rules/iso_timestamp.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"

namespace orvane::http {
namespace {

// Checks the time stamp rule against a table of texts, then the digit reader on its own. A stamp
// must be a real UTC date from 1970 on, ending in a capital Z, with either no fraction or exactly
// three digits. Leap days follow the calendar: 2000 has one as it divides by 400, 2100 has none.
// The two differ on signs: parse_digits takes a leading plus, yet a year written "+024" is
// refused.
TEST(IsoTimestamp, AcceptsTheTwoUtcFormsOfRealDates) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"2024-02-29T00:00:00Z", true},
      {"2000-02-29T12:30:45.123Z", true},
      {"1970-01-01T00:00:00Z", true},
      {"2024-01-01T23:59:59.999Z", true},
      {"2026-10-23T00:00:00.000Z", true},
      {"2023-02-29T00:00:00Z", false},
      {"2025-02-29T00:00:00Z", false},
      {"2100-02-29T00:00:00Z", false},
      {"2024-04-31T00:00:00Z", false},
      {"2024-00-10T00:00:00Z", false},
      {"2024-13-10T00:00:00Z", false},
      {"2024-01-00T00:00:00Z", false},
      {"1969-12-31T23:59:59Z", false},
      {"2024-01-01T24:00:00Z", false},
      {"2024-01-01T00:60:00Z", false},
      {"2024-01-01T23:59:60Z", false},
      {"2024-01-01T00:00:00.00Z", false},
      {"2024-01-01T00:00:00.0000Z", false},
      {"2024-01-01T00:00:00+00:00", false},
      {"2024-01-01 00:00:00Z", false},
      {"2024-01-01t00:00:00Z", false},
      {"2024-01-01T00:00:00z", false},
      {"2024-01-01T00:00:00", false},
      {"2024-1-01T00:00:00.0Z", false},
      {"+024-01-01T00:00:00Z", false},
      {"2024-01-01T00:00:0\xC2\xB9Z", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_iso_timestamp(c.text).ok(), c.accepted) << c.text;
}

// One plus may lead, but digits must follow, so "+" alone and "++1" fail. Reading "x+5" from index
// 1 skips the x and gives 5. The largest value is 4294967295, the top of 32 unsigned bits; one
// more is a failure and does not wrap to 0.
TEST(IsoTimestamp, ParseDigitsReadsOneOptionalPlusAndDigits) {
  EXPECT_EQ(parse_digits("07", 0, 2), 7u);
  EXPECT_EQ(parse_digits("00", 0, 2), 0u);
  EXPECT_EQ(parse_digits("x+5", 1, 3), 5u);
  EXPECT_EQ(parse_digits("4294967295", 0, 10), 4294967295u);
  EXPECT_EQ(parse_digits("", 0, 0), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("+", 0, 1), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("-", 0, 1), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("-1", 0, 2), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("++1", 0, 3), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("1x", 0, 2), kParseDigitsFailure);
  EXPECT_EQ(parse_digits("4294967296", 0, 10), kParseDigitsFailure);
}

}  // namespace
}  // namespace orvane::http
