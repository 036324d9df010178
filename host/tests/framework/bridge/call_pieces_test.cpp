/*
 * Feeds CallPieces by hand with calls that arrive split up, and checks the state each add returns:
 * waiting, whole with the joined text, or refused. A piece names its call, its zero-based index
 * and the number of pieces, so several calls can interleave in one instance. Many checks rest on
 * what earlier adds left behind, so the order of the adds within a test matters.
 */
#include "framework/bridge/call_pieces.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::framework {
namespace {

using State = CallPieces::State;

TEST(CallPieces, PutsACallTogetherInIndexOrderWhateverOrderItsPiecesCome) {
  CallPieces pieces;
  EXPECT_EQ(pieces.add("a", 2, 3, "c").state, State::kWaiting);
  EXPECT_EQ(pieces.add("b", 0, 2, "x").state, State::kWaiting);
  EXPECT_EQ(pieces.add("a", 0, 3, "a").state, State::kWaiting);
  const auto a = pieces.add("a", 1, 3, "b");
  EXPECT_EQ(a.state, State::kWhole);
  EXPECT_EQ(a.text, "abc");
  const auto b = pieces.add("b", 1, 2, "y");
  EXPECT_EQ(b.state, State::kWhole);
  EXPECT_EQ(b.text, "xy");
  const auto single = pieces.add("c", 0, 1, "whole");
  EXPECT_EQ(single.state, State::kWhole);
  EXPECT_EQ(single.text, "whole");
}

TEST(CallPieces, RefusesPiecesThatDoNotFitAndDropsTheirCall) {
  struct Case {
    const char* name;
    std::size_t index;
    std::size_t count;
  };
  // Every row is tried after piece 0 of 3 was stored under the same id, so index 3 is one past the
  // last valid index 2.
  const Case cases[] = {
      {"index past the count", 3, 3},
      {"another count", 1, 4},
      {"the first piece again", 0, 3},
      {"no pieces", 0, 0},
      {"too many pieces", 1, CallPieces::kMaxPieces + 1},
  };
  for (const auto& [name, index, count] : cases) {
    CallPieces pieces;
    ASSERT_EQ(pieces.add("a", 0, 3, "a").state, State::kWaiting);
    EXPECT_EQ(pieces.add("a", index, count, "?").state, State::kRefused) << name;
    // The call was dropped: the rest of its pieces start it anew and never complete it.
    EXPECT_EQ(pieces.add("a", 1, 3, "b").state, State::kWaiting) << name;
    EXPECT_EQ(pieces.add("a", 2, 3, "c").state, State::kWaiting) << name;
  }
}

TEST(CallPieces, RefusesACallLongerThanACallMayBe) {
  constexpr std::size_t kLimit = CallPieces::kMaxCallBytes;
  CallPieces pieces;
  EXPECT_EQ(pieces.add("one", 0, 1, std::string(kLimit + 1, 'x')).state, State::kRefused);
  EXPECT_EQ(pieces.add("one", 0, 1, std::string(kLimit, 'x')).state, State::kWhole);
  const std::string half(kLimit / 2, 'x');
  // Two halves fill kLimit exactly, as the limit is even. The middle piece would complete the
  // count, but its single byte goes over the limit, so the call is refused instead of returned
  // whole.
  EXPECT_EQ(pieces.add("two", 0, 3, half).state, State::kWaiting);
  EXPECT_EQ(pieces.add("two", 2, 3, half).state, State::kWaiting);
  EXPECT_EQ(pieces.add("two", 1, 3, "x").state, State::kRefused);
  // The call was dropped with its pieces.
  EXPECT_EQ(pieces.add("two", 1, 3, "x").state, State::kWaiting);
  // Room is made for no more than a call may hold, however many pieces as long as the first are
  // announced.
  EXPECT_EQ(pieces.add("many", 0, CallPieces::kMaxPieces, half).state, State::kWaiting);
  EXPECT_EQ(pieces.add("many", 1, CallPieces::kMaxPieces, half).state, State::kWaiting);
  EXPECT_EQ(pieces.add("many", 2, CallPieces::kMaxPieces, "x").state, State::kRefused);
}

TEST(CallPieces, AnUnfinishedCallGivesWayToNewerOnes) {
  CallPieces pieces;
  EXPECT_EQ(pieces.add("old", 0, 2, "o").state, State::kWaiting);
  for (std::size_t i = 0; i < CallPieces::kMaxCalls; ++i) {
    EXPECT_EQ(pieces.add("new" + std::to_string(i), 0, 2, "n").state, State::kWaiting);
  }
  // With kMaxCalls newer calls added, "old" has lost its first piece, so this one waits instead of
  // giving "od". It takes up a place again, which can push out new0, the oldest by then; that is
  // why new1 is completed below.
  EXPECT_EQ(pieces.add("old", 1, 2, "d").state, State::kWaiting);
  EXPECT_EQ(pieces.add("new1", 1, 2, "m").text, "nm");
}

}  // namespace
}  // namespace orvane::framework
