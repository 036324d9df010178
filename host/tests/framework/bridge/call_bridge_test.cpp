#include "framework/bridge/call_bridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/bridge/answer_packing.hpp"
#include "framework/platform/main_thread.hpp"

namespace orvane::framework {
namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kOwnPage = "orvane://localhost/orvane.html";

// Commands of the dispatch below that hand back a text for the bridge to keep.
constexpr const char* kKeepsCall = "keeps_call";
constexpr const char* kKeepsAnswer = "keeps_answer";
// A command of the dispatch below that is answered only when the test answers it, keeping its call.
constexpr const char* kHeld = "held";
constexpr std::string_view kAnswerHead = R"({"answer":)";

// A window's bridge whose dispatch records every call and answers it with its arguments, or with
// them inside an object for kKeepsAnswer, handing back what the command's name says with note_; a
// kHeld call waits in held_ for the test to answer it. The work the bridge hands off waits in
// offloaded_.
class Bridge : public ::testing::Test {
 protected:
  Bridge()
      : bridge_(
            kKey, "Orvane",
            [this](CommandCall call) {
              calls_.push_back(call);
              if (call.name == kHeld) return held_.push_back(std::move(call));
              answer(std::move(call));
            },
            [this](std::function<void()> work) { offloaded_.push_back(std::move(work)); }) {}

  void answer(CommandCall call) {
    Answer answer{.ok = true, .text = call.args_json};
    if (call.name == kKeepsCall || call.name == kHeld) {
      answer.kept = KeptBase::kCall;
      answer.kept_text = call.args_json;
    } else if (call.name == kKeepsAnswer) {
      answer.text = std::string(kAnswerHead) + call.args_json + "}";
      answer.kept = KeptBase::kAnswer;
    }
    answer.note = note_;
    call.responder.send(std::move(answer));
  }

  // Runs the work handed off, each on a thread of its own, and the work posted back, until none is left.
  void run_handed_off() {
    do {
      for (auto& work : std::exchange(offloaded_, {})) std::thread(std::move(work)).join();
      run_posted_work();
    } while (!offloaded_.empty());
  }

  static BridgeMessage message(std::string text, std::string id = "call", double index = 0, double count = 1) {
    BridgeMessage message;
    message.key = kKey;
    message.id = std::move(id);
    message.command = "orvane_save";
    message.text = std::move(text);
    message.index = index;
    message.count = count;
    return message;
  }

  BridgeReply send(BridgeMessage sent, std::string_view page = kOwnPage) {
    std::optional<BridgeReply> reply;
    bridge_.receive(page, std::move(sent), [&](BridgeReply given) { reply = std::move(given); });
    run_handed_off();
    return reply.value_or(BridgeReply{{false, "no reply"}});
  }

  // Receives sent with its reply left in replies_[name].
  void post(std::string name, BridgeMessage sent) {
    bridge_.receive(kOwnPage, std::move(sent),
                    [this, name = std::move(name)](BridgeReply given) { replies_[name] = std::move(given); });
  }

  // A kept base of kBaseMinBytes from a whole call, under the id "base".
  void keep_base() {
    auto first = message(R"({"document":")" + std::string(kBaseMinBytes, 'x') + R"("})", "base");
    first.command = kKeepsCall;
    ASSERT_EQ(send(first).base, KeptBase::kCall);
    calls_.clear();
  }

  // A kept base, a call sent as changes against it that waits in held_ for its answer, and a second
  // one, a save, that waits for its turn.
  void hold_one_and_queue_a_save(const std::string& held, const std::string& save) {
    keep_base();
    const std::string copy = changes_of_whole(kBaseMinBytes);
    post(held, changes(copy, held, "base", kHeld));
    run_handed_off();
    ASSERT_EQ(held_.size(), 1U);
    post(save, changes(copy, save, "base", "orvane_save"));
    run_handed_off();
    ASSERT_EQ(calls_.size(), 1U);
  }

  static BridgeMessage changes(std::string text, std::string id, std::string base, const char* command) {
    auto sent = message(std::move(text), std::move(id));
    sent.base = std::move(base);
    sent.command = command;
    return sent;
  }

  // Changes that copy the first size bytes of the base.
  static std::string changes_of_whole(std::size_t size) { return "[0," + std::to_string(size) + "]\n"; }

  const std::shared_ptr<const BaseNote> note_ = std::make_shared<const BaseNote>();
  std::vector<std::function<void()>> offloaded_;
  CallBridge bridge_;
  std::vector<CommandCall> calls_;
  std::vector<CommandCall> held_;
  std::map<std::string, BridgeReply> replies_;
};

TEST_F(Bridge, RefusesMessagesFromElsewhereOrThatDoNotFitAndDispatchesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    BridgeMessage message;
    std::string page = kOwnPage;
    const char* expected = kForeignCallText;
  };
  auto keyed = [](const char* key) {
    auto sent = message("{}");
    sent.key = key;
    return sent;
  };
  const std::vector<Case> cases{
      {"no key", keyed("")},
      {"wrong key", keyed("00000000000000000000000000000000")},
      {"another page", message("{}"), "orvane://localhost.example/orvane.html"},
      {"no page", message("{}"), ""},
      {"not a number", message("{}", "a", nan, 1), kOwnPage, kUnfitPiece},
      {"a fraction", message("{}", "b", 0.5, 2), kOwnPage, kUnfitPiece},
      {"below zero", message("{}", "c", -1, 2), kOwnPage, kUnfitPiece},
      {"too many", message("{}", "d", 0, CallPieces::kMaxPieces + 1), kOwnPage, kUnfitPiece},
      {"no pieces", message("{}", "e", 0, 0), kOwnPage, kUnfitPiece},
  };
  for (const auto& c : cases) {
    const auto reply = send(c.message, c.page);
    EXPECT_FALSE(reply.answer.ok) << c.name;
    EXPECT_EQ(reply.answer.text, c.expected) << c.name;
    EXPECT_FALSE(reply.resend || reply.acknowledged) << c.name;
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(Bridge, PutsPiecesTogetherAndDispatchesTheCallWithItsWindowAndKind) {
  const auto first = send(message(R"({"key":)", "pieces", 0, 2));
  EXPECT_TRUE(first.acknowledged);
  EXPECT_TRUE(calls_.empty());
  auto last = message(R"("k"})", "pieces", 1, 2);
  last.bytes = true;
  const auto reply = send(last);
  EXPECT_TRUE(reply.answer.ok);
  EXPECT_EQ(reply.answer.text, R"({"key":"k"})");
  EXPECT_FALSE(reply.acknowledged || reply.resend || reply.answer.packed);
  ASSERT_EQ(calls_.size(), 1U);
  EXPECT_EQ(calls_[0].name, "orvane_save");
  EXPECT_EQ(calls_[0].args_json, R"({"key":"k"})");
  EXPECT_TRUE(calls_[0].bytes_payload);
  EXPECT_EQ(calls_[0].window_label, "Orvane");
  EXPECT_EQ(calls_[0].webview_label, "Orvane");
}

// The text a command hands back is the base of the next call's changes, and the reply says which
// it was; a base the window does not hold asks for the call whole and runs nothing. A large answer
// is packed.
TEST_F(Bridge, RebuildsCallsSentAsChangesAgainstTheTextsCommandsHandBack) {
  const std::string large = R"({"document":")" + std::string(kPackedAnswerMinBytes, 'x') + R"("})";
  auto first = message(large, "first");
  first.command = kKeepsCall;
  const auto whole = send(first);
  ASSERT_TRUE(whole.answer.ok);
  EXPECT_TRUE(whole.answer.packed);
  EXPECT_EQ(whole.answer.text, base64(*deflate_raw(large)));
  EXPECT_EQ(whole.base, KeptBase::kCall);
  EXPECT_TRUE(calls_[0].copied.empty());
  EXPECT_EQ(calls_[0].base_note, nullptr);

  const auto refused = send(changes("[0,1]\n", "second", "no-such-call", kKeepsCall));
  EXPECT_FALSE(refused.answer.ok);
  EXPECT_TRUE(refused.resend);
  EXPECT_EQ(refused.answer.text, kBaseNotHeld);
  EXPECT_EQ(calls_.size(), 1U);

  // A command that hands nothing back leaves the base as it was.
  const std::string copied = "new " + large.substr(0, kMinNamedCopyBytes);
  const auto kept_nothing =
      send(changes("[-1,4,0," + std::to_string(kMinNamedCopyBytes) + "]\nnew ", "third", "first", "orvane_save"));
  EXPECT_EQ(kept_nothing.answer.text, copied);
  EXPECT_EQ(kept_nothing.base, KeptBase::kNone);
  ASSERT_EQ(calls_.size(), 2U);
  EXPECT_EQ(calls_[1].args_json, copied);
  ASSERT_EQ(calls_[1].copied.size(), 1U);
  EXPECT_EQ(calls_[1].copied[0].at, 4U);
  EXPECT_EQ(calls_[1].copied[0].from, 0U);
  EXPECT_EQ(calls_[1].copied[0].length, kMinNamedCopyBytes);
  EXPECT_EQ(calls_[1].base_note, note_);

  const std::string answered = changes_of_whole(large.size());
  const auto answer_kept = send(changes(answered, "fourth", "first", kKeepsAnswer));
  EXPECT_EQ(answer_kept.base, KeptBase::kAnswer);
  EXPECT_TRUE(answer_kept.answer.packed);
  // The answer is kept as it was before it was packed.
  const auto from_answer =
      send(changes("[0," + std::to_string(kAnswerHead.size()) + "]\n", "fifth", "fourth", kKeepsCall));
  EXPECT_EQ(from_answer.answer.text, kAnswerHead);
  EXPECT_EQ(from_answer.base, KeptBase::kNone);  // too small to keep
  EXPECT_EQ(send(changes("[0,1]\n", "sixth", "first", kKeepsCall)).answer.text, kBaseNotHeld);
}

// A call is held to one limit, whole or rebuilt: the sum of its spans tells a rebuilt one past it
// before it is built, and it is refused as the whole call would be, with nothing run.
TEST_F(Bridge, RefusesACallLongerThanACallMayBeWholeOrRebuilt) {
  keep_base();
  std::string copies = "[";
  for (std::size_t at = 0; at <= CallPieces::kMaxCallBytes; at += kBaseMinBytes) {
    copies += (at == 0 ? "0," : ",0,") + std::to_string(kBaseMinBytes);
  }
  copies += "]\n";
  const auto whole = send(message(std::string(CallPieces::kMaxCallBytes + 1, ' '), "whole"));
  const auto rebuilt = send(changes(copies, "rebuilt", "base", kKeepsCall));
  for (const auto& reply : {whole, rebuilt}) {
    EXPECT_FALSE(reply.answer.ok);
    EXPECT_EQ(reply.answer.text, kUnfitPiece);
    EXPECT_FALSE(reply.resend);
  }
  EXPECT_TRUE(calls_.empty());
  // The base is still held.
  EXPECT_EQ(send(changes("[0,1]\n", "after", "base", "orvane_save")).answer.text, "{");
}

// Changes that copy nothing or add nothing are refused as changes that do not fit: the page sends the
// call whole.
TEST_F(Bridge, RefusesEmptySpansAndAsksForTheCallWhole) {
  keep_base();
  for (const char* empty : {"[0,0]\n", "[-1,0]\n", "[0,1,3,0]\n"}) {
    const auto reply = send(changes(empty, "empty", "base", "orvane_save"));
    EXPECT_EQ(reply.answer.text, kBaseNotHeld) << empty;
    EXPECT_TRUE(reply.resend) << empty;
  }
  EXPECT_TRUE(calls_.empty());
}

// The rebuild is handed off: the event loop goes on while it runs, and hears of it when it is done.
TEST_F(Bridge, RebuildsACallOffTheEventLoop) {
  keep_base();
  post("changes", changes(changes_of_whole(kBaseMinBytes), "changes", "base", "orvane_save"));
  run_posted_work();
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(offloaded_.size(), 1U);
  run_handed_off();
  ASSERT_EQ(calls_.size(), 1U);
  EXPECT_EQ(calls_[0].args_json.size(), kBaseMinBytes);
  EXPECT_TRUE(replies_.at("changes").answer.ok);
}

// One rebuilt call is built or runs at a time; the calls after it wait, whole ones too, so that
// every call reaches the dispatch in the order it came.
TEST_F(Bridge, RebuildsOneCallAtATimeAndDispatchesCallsInTheOrderTheyCame) {
  hold_one_and_queue_a_save("first", "second");
  auto whole = message("{}", "whole");
  whole.command = "after";
  post("whole", whole);
  run_handed_off();
  EXPECT_TRUE(offloaded_.empty());
  EXPECT_EQ(calls_.size(), 1U);

  answer(std::move(held_[0]));
  held_.clear();
  run_handed_off();
  ASSERT_EQ(calls_.size(), 3U);
  EXPECT_EQ(calls_[1].name, "orvane_save");
  EXPECT_EQ(calls_[2].name, "after");
  for (const char* name : {"first", "second", "whole"}) EXPECT_TRUE(replies_.at(name).answer.ok) << name;
}

// A call is rebuilt from the base it named when it came, though a call answered while it waited
// had another kept.
TEST_F(Bridge, RebuildsAWaitingCallFromTheBaseItNamed) {
  hold_one_and_queue_a_save("first", "second");
  answer(std::move(held_[0]));
  held_.clear();
  run_handed_off();
  EXPECT_EQ(replies_.at("first").base, KeptBase::kCall);
  ASSERT_EQ(calls_.size(), 2U);
  EXPECT_TRUE(replies_.at("second").answer.ok);
  EXPECT_EQ(calls_[1].args_json.size(), kBaseMinBytes);
  // The page's next call names the base kept last.
  EXPECT_EQ(send(changes("[0,1]\n", "third", "base", "orvane_save")).answer.text, kBaseNotHeld);
  EXPECT_EQ(send(changes("[0,1]\n", "fourth", "first", "orvane_save")).answer.text, "{");
}

// A kept text may be as long as a call: the one it replaces is let go off the event loop.
TEST_F(Bridge, LetsGoOfAReplacedBaseOffTheEventLoop) {
  keep_base();
  auto again = message(R"({"document":")" + std::string(kBaseMinBytes, 'y') + R"("})", "again");
  again.command = kKeepsCall;
  post("again", again);
  run_posted_work();
  EXPECT_EQ(replies_.at("again").base, KeptBase::kCall);
  EXPECT_EQ(offloaded_.size(), 1U);
  run_handed_off();
}

// A rebuilt call that its command drops unanswered lets the next one start all the same.
TEST_F(Bridge, ARebuiltCallDroppedUnansweredGivesTheNextItsTurn) {
  hold_one_and_queue_a_save("dropped", "next");
  calls_.clear();
  held_.clear();
  run_handed_off();
  ASSERT_EQ(calls_.size(), 1U);
  EXPECT_EQ(calls_[0].name, "orvane_save");
}

}  // namespace
}  // namespace orvane::framework
