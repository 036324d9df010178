/*
 * Checks how inspect_utf8_sequence measures the character, or the bad part, at the start of a
 * text.
 */
#include "json/utf8_sequence.hpp"

#include <gtest/gtest.h>

namespace orvane::json {
namespace {

TEST(Utf8Sequence, BadPartIsTheLongestPossibleStart) {
  struct Case {
    const char* bytes;
    bool valid;
    std::size_t length;
    bool truncated;
  };
  // In E2 82 41 the first two bytes could begin a character and 41 cannot continue it, so the bad
  // part has length 2. ED allows no second byte above 9F, so ED A0 80 fails after one. Truncated
  // is set only where the text ends while more bytes could follow.
  const Case cases[] = {
      {"a", true, 1, false},
      {"\xC3\xA9", true, 2, false},
      {"\xE2\x82\xAC", true, 3, false},
      {"\xF0\x9F\x98\x80", true, 4, false},
      {"\x80", false, 1, false},
      {"\xC0\xAF", false, 1, false},          // overlong lead
      {"\xE0\x80\x80", false, 1, false},      // overlong second byte
      {"\xED\xA0\x80", false, 1, false},      // surrogate
      {"\xF4\x90\x80\x80", false, 1, false},  // beyond U+10FFFF
      {"\xE2\x82\x41", false, 2, false},
      {"\xF0\x9F\x98\x41", false, 3, false},
      {"\xF0\x9F\x98", false, 3, true},
      {"\xC3", false, 1, true},
  };
  for (const auto& c : cases) {
    const auto sequence = inspect_utf8_sequence(c.bytes, 0);
    EXPECT_EQ(sequence.valid, c.valid) << c.length;
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.truncated, c.truncated);
  }
}

}  // namespace
}  // namespace orvane::json
