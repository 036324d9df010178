#include "framework/bridge/call_base.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/bridge/call_pieces.hpp"

namespace orvane::framework {
namespace {

constexpr std::size_t kLimit = CallPieces::kMaxCallBytes;

// A base text whose byte at i is the letter i % 26: every span of it reads differently.
std::string base_text(std::size_t size = kBaseMinBytes) {
  std::string text(size, 'a');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

Base base_of(std::string text, std::shared_ptr<const BaseNote> note = nullptr) {
  return Base{.id = "one", .text = std::move(text), .note = std::move(note)};
}

// Hands text back for keeping under id as a command's answer does; whether it was kept.
bool keep(CallBase& kept, std::string_view id, std::string text, std::shared_ptr<const BaseNote> note) {
  Answer answer{
      .ok = true, .text = "1", .kept = KeptBase::kCall, .kept_text = std::move(text), .note = std::move(note)};
  return kept.take(id, answer).heard == KeptBase::kCall;
}

// The text that changes make from base; nothing when they do not fit it.
std::optional<std::string> rebuilt_text(const Base& base, std::string_view changes) {
  auto rebuilt = CallBase::apply(base, changes, kLimit);
  if (rebuilt.state != Rebuilt::State::kRebuilt) return std::nullopt;
  return std::move(rebuilt.text);
}

std::optional<std::string> rebuilt_text(const CallBase& kept, std::string_view id, std::string_view changes) {
  const auto base = kept.held(id);
  if (!base) return std::nullopt;
  return rebuilt_text(*base, changes);
}

TEST(CallBase, RebuildsCopiesAndLiteralsInOrder) {
  const Base base = base_of(base_text());
  const std::string& text = base.text;
  struct Case {
    std::string changes;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"[0,3]\n", "abc"},
      {"[-1,5,2,2]\nhello", "hellocd"},
      {"[25,2,-1,3,0,1]\n\xc3\xa9!", "za\xc3\xa9!a"},
      {"[]\n", ""},
      {"[" + std::to_string(text.size() - 1) + ",1]\n", text.substr(text.size() - 1)},
      // Spans past the base or the literals, literals left over, malformed lists: refused.
      {"[" + std::to_string(text.size() - 1) + ",2]\n", std::nullopt},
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
      // Empty spans, copied or literal, anywhere in the list: refused.
      {"[0,0]\n", std::nullopt},
      {"[-1,0]\n", std::nullopt},
      {"[0,3,5,0]\n", std::nullopt},
      {"[-1,2,-1,0,0,1]\nhi", std::nullopt},
  };
  for (const auto& [changes, expected] : cases) {
    EXPECT_EQ(rebuilt_text(base, changes), expected) << changes;
  }
}

TEST(CallBase, KeepsOnlyLargeTextsAndTheLastOne) {
  CallBase kept;
  EXPECT_FALSE(keep(kept, "small", std::string(kBaseMinBytes - 1, 'x'), nullptr));
  EXPECT_EQ(kept.held("small"), nullptr);
  EXPECT_FALSE(keep(kept, std::string(kBaseIdMaxLength + 1, 'i'), base_text(), nullptr));
  EXPECT_EQ(kept.held(std::string(kBaseIdMaxLength + 1, 'i')), nullptr);

  EXPECT_TRUE(keep(kept, "first", std::string(kBaseMinBytes, '1'), nullptr));
  EXPECT_EQ(rebuilt_text(kept, "first", "[0,1]\n"), "1");
  EXPECT_TRUE(keep(kept, "second", std::string(kBaseMinBytes, '2'), nullptr));
  EXPECT_EQ(kept.held("first"), nullptr);
  EXPECT_EQ(rebuilt_text(kept, "second", "[0,1]\n"), "2");
  EXPECT_EQ(kept.held("third"), nullptr);
  EXPECT_EQ(kept.held(""), nullptr);
}

// What the page hears is what the host kept: the text the answer names, or nothing, and then the
// base is what it was.
TEST(CallBase, TakesTheAnswersWordOnWhatItKeeps) {
  CallBase kept;
  ASSERT_TRUE(keep(kept, "before", std::string(kBaseMinBytes, 'b'), nullptr));
  const auto note = std::make_shared<const BaseNote>();
  // What the answer says it keeps, of a text of how many bytes, and what the page hears.
  using Case = std::tuple<const char*, KeptBase, std::size_t, KeptBase>;
  const std::vector<Case> cases{
      {"nothing", KeptBase::kNone, kBaseMinBytes, KeptBase::kNone},
      {"too small", KeptBase::kCall, kBaseMinBytes - 1, KeptBase::kNone},
      {"the call", KeptBase::kCall, kBaseMinBytes, KeptBase::kCall},
      {"the answer", KeptBase::kAnswer, kBaseMinBytes + 1, KeptBase::kAnswer},
  };
  std::string last = "before";
  for (const auto& [id, said, size, heard] : cases) {
    Answer answer{.ok = true, .text = "1", .kept = said, .kept_text = std::string(size, 'x'), .note = note};
    const auto before = kept.held(last);
    const auto taken = kept.take(id, answer);
    EXPECT_EQ(taken.heard, heard) << id;
    EXPECT_EQ(taken.replaced, heard == KeptBase::kNone ? nullptr : before) << id;
    EXPECT_TRUE(answer.kept_text.empty() && answer.note == nullptr) << id;
    if (heard != KeptBase::kNone) last = id;
    ASSERT_NE(kept.held(last), nullptr) << id;
    EXPECT_EQ(kept.held(last)->note, last == "before" ? nullptr : note) << id;
  }
  EXPECT_EQ(kept.held(last)->text.size(), kBaseMinBytes + 1);
}

TEST(CallBase, AShorterTextKeptAfterALongerOneEndsWhereItEnds) {
  CallBase kept;
  EXPECT_TRUE(keep(kept, "long", base_text(3 * kBaseMinBytes), nullptr));
  const auto held = kept.held("long");
  const std::string shorter(kBaseMinBytes, '2');
  EXPECT_TRUE(keep(kept, "short", shorter, nullptr));
  EXPECT_EQ(rebuilt_text(kept, "short", "[0," + std::to_string(shorter.size()) + "]\n"), shorter);
  EXPECT_EQ(rebuilt_text(kept, "short", "[" + std::to_string(shorter.size() - 1) + ",2]\n"), std::nullopt);
  // A rebuild that took the longer text before it was replaced still reads it whole.
  EXPECT_EQ(rebuilt_text(*held, "[0," + std::to_string(held->text.size()) + "]\n"), held->text);
}

TEST(CallBase, TellsWhereTheRebuiltTextCopiesTheBaseAndHandsOnItsNote) {
  const auto note = std::make_shared<const BaseNote>();
  const Base base = base_of(base_text(), note);
  const auto rebuilt = CallBase::apply(base, "[-1,2,3,100,7,1,200,64,-1,1]\nxyz", kLimit);
  ASSERT_EQ(rebuilt.state, Rebuilt::State::kRebuilt);
  EXPECT_EQ(rebuilt.text, "xy" + base.text.substr(3, 100) + base.text.substr(7, 1) + base.text.substr(200, 64) + "z");
  // A copy too short to spare the check any reading is not named.
  ASSERT_EQ(rebuilt.copied.size(), 2u);
  EXPECT_EQ(rebuilt.copied[0].at, 2u);
  EXPECT_EQ(rebuilt.copied[0].from, 3u);
  EXPECT_EQ(rebuilt.copied[0].length, 100u);
  EXPECT_EQ(rebuilt.copied[1].at, 103u);
  EXPECT_EQ(rebuilt.copied[1].from, 200u);
  EXPECT_EQ(rebuilt.copied[1].length, kMinNamedCopyBytes);
  EXPECT_EQ(rebuilt.note, note);
}

// The length a call would have is the sum of its spans': a call longer than a call may be is told
// apart from changes that do not fit, before anything is built.
TEST(CallBase, TellsARebuiltTextPastTheLimitFromItsSpansAlone) {
  const Base base = base_of(base_text());
  const auto copies = [&](std::size_t count, std::string literals = {}) {
    std::string changes = "[";
    for (std::size_t i = 0; i < count; ++i) changes += (i ? ",0," : "0,") + std::to_string(base.text.size());
    if (!literals.empty()) changes += ",-1," + std::to_string(literals.size());
    return changes + "]\n" + literals;
  };
  const std::size_t fitting = kLimit / base.text.size();
  struct Case {
    const char* name;
    std::string changes;
    Rebuilt::State expected;
  };
  const Case cases[] = {
      {"copies past the limit", copies(fitting + 1), Rebuilt::State::kTooLarge},
      {"a literal past the limit", copies(fitting, "x"), Rebuilt::State::kTooLarge},
      {"past the limit and a span that does not fit", copies(fitting + 1) + "x", Rebuilt::State::kUnfit},
  };
  for (const auto& c : cases) {
    const auto rebuilt = CallBase::apply(base, c.changes, kLimit);
    EXPECT_EQ(rebuilt.state, c.expected) << c.name;
    EXPECT_EQ(rebuilt.text.capacity(), std::string().capacity()) << c.name;
  }
  EXPECT_EQ(CallBase::apply(base, copies(fitting), kLimit).text.size(), kLimit);
}

}  // namespace
}  // namespace orvane::framework
