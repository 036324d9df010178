/*
 * Checks the UTF-8 helpers against fixed byte strings, from single sequences up to whole texts.
 * inspect_sequence judges the bytes at one position and is_valid a whole text. The two repair
 * functions put U+FFFD, written EF BF BD in the table, in place of what is bad.
 */
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

namespace orvane::utf8 {
namespace {

TEST(Utf8Sequence, BadPartIsTheLongestPossibleStart) {
  struct Case {
    const char* bytes;
    bool valid;
    std::size_t length;
    bool truncated;
  };
  // For bad bytes, length counts those that could still begin a valid sequence, and is at least 1.
  // E2 82 41 gives 2, because 41 cannot continue it; F0 9F 98 gives 3 and is truncated, because
  // the text ends where a fourth byte could follow.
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
    const auto sequence = inspect_sequence(c.bytes, 0);
    EXPECT_EQ(sequence.valid, c.valid) << c.length;
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.truncated, c.truncated);
  }
}

TEST(Utf8, AcceptsOnlyStrictUtf8) {
  // The literal before bom is split because a hex escape takes in every hex digit that follows, so
  // the b would join \xBF.
  for (const char* valid : {"", "plain", "\xC3\xA9",
                            "\xEF\xBB\xBF"
                            "bom",
                            "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(is_valid(valid)) << valid;
  }
  for (const char* invalid : {"\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF0\x80\x80\xAF",
                              "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xC3", "\xE2\x82", "a\xF0\x9F\x98"}) {
    EXPECT_FALSE(is_valid(invalid)) << invalid;
  }
}

// The gateway repairs by the Encoding standard, the instance hand-over byte by byte: a truncated
// sequence is one replacement for the first and one per byte for the second.
TEST(Utf8, RepairsAMaximalBadPartOnceOrEachBadByteApart) {
  struct Case {
    const char* bytes;
    const char* repaired;
    const char* repaired_each_byte;
  };
  // C0 AF gives two replacements either way, since C0 cannot start a sequence and each byte is a
  // bad part of its own. Only E2 82 and F0 9F 98 tell the two functions apart.
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9", "plain \xC3\xA9"},
      {"a\xE2\x82"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repair(c.bytes), c.repaired) << c.bytes;
    EXPECT_EQ(repair_each_byte(c.bytes), c.repaired_each_byte) << c.bytes;
  }
}

}  // namespace
}  // namespace orvane::utf8
