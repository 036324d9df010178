#include "framework/bridge/call_bridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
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
constexpr std::string_view kAnswerHead = R"({"answer":)";

// A window's bridge whose dispatch records every call and answers it with its arguments, or with
// them inside an object for kKeepsAnswer, handing back what the command's name says with note_.
class Bridge : public ::testing::Test {
 protected:
  Bridge()
      : bridge_(kKey, "Orvane", [this](CommandCall call) {
          calls_.push_back(call);
          Answer answer{.ok = true, .text = call.args_json};
          if (call.name == kKeepsCall) {
            answer.kept = KeptBase::kCall;
            answer.kept_text = call.args_json;
          } else if (call.name == kKeepsAnswer) {
            answer.text = std::string(kAnswerHead) + call.args_json + "}";
            answer.kept = KeptBase::kAnswer;
          }
          answer.note = note_;
          call.responder.send(std::move(answer));
        }) {}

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
    run_posted_work();
    return reply.value_or(BridgeReply{{false, "no reply"}});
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
  CallBridge bridge_;
  std::vector<CommandCall> calls_;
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
  const auto kept_nothing = send(changes("[-1,4,0,2]\nnew ", "third", "first", "orvane_save"));
  EXPECT_EQ(kept_nothing.answer.text, "new {\"");
  EXPECT_EQ(kept_nothing.base, KeptBase::kNone);
  ASSERT_EQ(calls_.size(), 2U);
  EXPECT_EQ(calls_[1].args_json, "new {\"");
  ASSERT_EQ(calls_[1].copied.size(), 1U);
  EXPECT_EQ(calls_[1].copied[0].at, 4U);
  EXPECT_EQ(calls_[1].copied[0].from, 0U);
  EXPECT_EQ(calls_[1].copied[0].length, 2U);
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

}  // namespace
}  // namespace orvane::framework
