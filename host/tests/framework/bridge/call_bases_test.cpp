/*
 * Exercises keeping one large text as a base and rebuilding later texts from changes against it. A
 * test first keeps a base under an id, then rebuilds by that id; keeping another base ends the use
 * of the earlier one. Changes that do not fit and ids that are not held both come back as nothing.
 */
#include "framework/bridge/call_bases.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orvane::framework {
namespace {

// A base text whose byte at i is the letter i % 26: every span of it reads differently.
std::string base_text(std::size_t size = kBaseMinBytes) {
  std::string text(size, 'a');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// The text that changes make from the base under id.
std::optional<std::string> rebuilt_text(const CallBases& bases, std::string_view id, std::string_view changes) {
  // Joins the two refusals, an unknown id and unfitting changes, into one empty result, so a test
  // has to choose its changes to tell them apart.
  auto rebuilt = bases.rebuild(id, changes);
  if (!rebuilt) return std::nullopt;
  return std::move(rebuilt->text);
}

TEST(CallBases, RebuildsCopiesAndLiteralsInOrder) {
  CallBases bases;
  const std::string base = base_text();
  EXPECT_TRUE(bases.keep("one", base, nullptr));
  struct Case {
    std::string changes;
    std::optional<std::string> expected;
  };
  // Changes are a list of number pairs, a newline, then literal bytes. A pair is a start and a
  // length in the base, or -1 and a length taken from the literals in order. In the third case
  // 25,2 copies "za" across the alphabet's wrap, -1,3 takes three literal bytes, two of them for
  // é, and 0,1 copies "a".
  const Case cases[] = {
      {"[0,3]\n", "abc"},
      {"[-1,5,2,2]\nhello", "hellocd"},
      {"[25,2,-1,3,0,1]\n\xc3\xa9!", "za\xc3\xa9!a"},
      {"[]\n", ""},
      {"[" + std::to_string(base.size() - 1) + ",1]\n", base.substr(base.size() - 1)},
      // Spans past the base or the literals, literals left over, malformed lists: refused.
      {"[" + std::to_string(base.size() - 1) + ",2]\n", std::nullopt},
      {"[-1,6]\nhello", std::nullopt},
      {"[-1,4]\nhello", std::nullopt},
      {"[0,-1]\n", std::nullopt},
      {"[-2,1]\n", std::nullopt},
      {"[0]\n", std::nullopt},
      {"[0,1,]\n", std::nullopt},
      {"[0, 1]\n", std::nullopt},
      {"[0,1.5]\n", std::nullopt},
      {"[0,1]", std::nullopt},
      {"0,1\n", std::nullopt},
      {"[99999999999999999999,1]\n", std::nullopt},
  };
  for (const auto& [changes, expected] : cases) {
    EXPECT_EQ(rebuilt_text(bases, "one", changes), expected) << changes;
  }
}

TEST(CallBases, KeepsOnlyLargeTextsAndTheLastOne) {
  CallBases bases;
  EXPECT_FALSE(bases.keep("small", std::string(kBaseMinBytes - 1, 'x'), nullptr));
  // An empty list fits any held base and gives an empty text, so getting nothing here proves that
  // no base was kept.
  EXPECT_EQ(rebuilt_text(bases, "small", "[]\n"), std::nullopt);
  // The text is large enough here; the id, one character too long, is the sole ground for refusal.
  EXPECT_FALSE(bases.keep(std::string(kBaseIdMaxLength + 1, 'i'), base_text(), nullptr));
  EXPECT_EQ(rebuilt_text(bases, std::string(kBaseIdMaxLength + 1, 'i'), "[]\n"), std::nullopt);

  EXPECT_TRUE(bases.keep("first", std::string(kBaseMinBytes, '1'), nullptr));
  EXPECT_EQ(rebuilt_text(bases, "first", "[0,1]\n"), "1");
  EXPECT_TRUE(bases.keep("second", std::string(kBaseMinBytes, '2'), nullptr));
  // These changes worked for the same id before second was kept, so the refusal comes from the
  // replacement.
  EXPECT_EQ(rebuilt_text(bases, "first", "[0,1]\n"), std::nullopt);
  EXPECT_EQ(rebuilt_text(bases, "second", "[0,1]\n"), "2");
  EXPECT_EQ(rebuilt_text(bases, "third", "[0,1]\n"), std::nullopt);
}

TEST(CallBases, AShorterTextKeptAfterALongerOneEndsWhereItEnds) {
  CallBases bases;
  EXPECT_TRUE(bases.keep("long", base_text(3 * kBaseMinBytes), nullptr));
  const std::string shorter(kBaseMinBytes, '2');
  EXPECT_TRUE(bases.keep("short", shorter, nullptr));
  EXPECT_EQ(rebuilt_text(bases, "short", "[0," + std::to_string(shorter.size()) + "]\n"), shorter);
  // The span starts at the last byte and asks for one more. The longer text kept before had a byte
  // there, so bounds must follow the current text, not its predecessor.
  EXPECT_EQ(rebuilt_text(bases, "short", "[" + std::to_string(shorter.size() - 1) + ",2]\n"), std::nullopt);
  const std::string longer = base_text(4 * kBaseMinBytes);
  EXPECT_TRUE(bases.keep("longer", longer, nullptr));
  EXPECT_EQ(rebuilt_text(bases, "longer", "[0," + std::to_string(longer.size()) + "]\n"), longer);
}

TEST(CallBases, TellsWhereTheRebuiltTextCopiesTheBaseAndHandsOnItsNote) {
  CallBases bases;
  const auto note = std::make_shared<const BaseNote>();
  EXPECT_TRUE(bases.keep("one", base_text(), note));
  // The literal "xy" fills places 0 and 1, "defg" from base place 3 lands at 2, "h" from 7 lands
  // at 6, and "z" closes the text.
  const auto rebuilt = bases.rebuild("one", "[-1,2,3,4,7,1,-1,1]\nxyz");
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->text, "xydefghz");
  // Literals are not listed, and the two copies stay separate though they touch both in the base
  // and in the result.
  ASSERT_EQ(rebuilt->copied.size(), 2u);
  EXPECT_EQ(rebuilt->copied[0].at, 2u);
  EXPECT_EQ(rebuilt->copied[0].from, 3u);
  EXPECT_EQ(rebuilt->copied[0].length, 4u);
  EXPECT_EQ(rebuilt->copied[1].at, 6u);
  EXPECT_EQ(rebuilt->copied[1].from, 7u);
  EXPECT_EQ(rebuilt->copied[1].length, 1u);
  EXPECT_EQ(rebuilt->note, note);
}

TEST(CallBases, RefusesARebuiltTextPastTheLimit) {
  CallBases bases;
  const std::string base = base_text();
  EXPECT_TRUE(bases.keep("one", base, nullptr));
  std::string changes = "[";
  // Rounding down and adding one gives the fewest whole copies that exceed the limit: a limit of
  // 10 with a base of 4 would give 3 copies, 12 bytes. The changes themselves stay far shorter
  // than the text they describe.
  const std::size_t copies = CallBases::kMaxRebuiltBytes / base.size() + 1;
  for (std::size_t i = 0; i < copies; ++i) changes += (i ? ",0," : "0,") + std::to_string(base.size());
  changes += "]\n";
  EXPECT_EQ(rebuilt_text(bases, "one", changes), std::nullopt);
}

}  // namespace
}  // namespace orvane::framework
