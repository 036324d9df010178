#include "framework/bridge/call_bases.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane::framework {
namespace {

// A base text whose byte at i is the letter i % 26: every span of it reads differently.
std::string base_text(std::size_t size = kBaseMinBytes) {
  std::string text(size, 'a');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(CallBases, RebuildsCopiesAndLiteralsInOrder) {
  CallBases bases;
  const std::string base = base_text();
  bases.keep("one", base);
  struct Case {
    std::string changes;
    std::optional<std::string> expected;
  };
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
    EXPECT_EQ(bases.rebuild("one", changes), expected) << changes;
  }
}

TEST(CallBases, KeepsOnlyLargeTextsAndTheLastOne) {
  CallBases bases;
  bases.keep("small", std::string(kBaseMinBytes - 1, 'x'));
  EXPECT_EQ(bases.rebuild("small", "[]\n"), std::nullopt);
  bases.keep(std::string(kBaseIdMaxLength + 1, 'i'), base_text());
  EXPECT_EQ(bases.rebuild(std::string(kBaseIdMaxLength + 1, 'i'), "[]\n"), std::nullopt);

  bases.keep("first", std::string(kBaseMinBytes, '1'));
  EXPECT_EQ(bases.rebuild("first", "[0,1]\n"), "1");
  bases.keep("second", std::string(kBaseMinBytes, '2'));
  EXPECT_EQ(bases.rebuild("first", "[0,1]\n"), std::nullopt);
  EXPECT_EQ(bases.rebuild("second", "[0,1]\n"), "2");
  EXPECT_EQ(bases.rebuild("third", "[0,1]\n"), std::nullopt);
}

TEST(CallBases, AShorterTextKeptAfterALongerOneEndsWhereItEnds) {
  CallBases bases;
  bases.keep("long", base_text(3 * kBaseMinBytes));
  const std::string shorter(kBaseMinBytes, '2');
  bases.keep("short", shorter);
  EXPECT_EQ(bases.rebuild("short", "[0," + std::to_string(shorter.size()) + "]\n"), shorter);
  EXPECT_EQ(bases.rebuild("short", "[" + std::to_string(shorter.size() - 1) + ",2]\n"), std::nullopt);
  const std::string longer = base_text(4 * kBaseMinBytes);
  bases.keep("longer", longer);
  EXPECT_EQ(bases.rebuild("longer", "[0," + std::to_string(longer.size()) + "]\n"), longer);
}

TEST(CallBases, RefusesARebuiltTextPastTheLimit) {
  CallBases bases;
  const std::string base = base_text();
  bases.keep("one", base);
  std::string changes = "[";
  const std::size_t copies = CallBases::kMaxRebuiltBytes / base.size() + 1;
  for (std::size_t i = 0; i < copies; ++i) changes += (i ? ",0," : "0,") + std::to_string(base.size());
  changes += "]\n";
  EXPECT_EQ(bases.rebuild("one", changes), std::nullopt);
}

}  // namespace
}  // namespace orvane::framework
