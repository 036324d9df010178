#include "framework/bridge/call_bridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "framework/bridge/answer_packing.hpp"
#include "framework/platform/main_thread.hpp"

namespace orvane::framework {
namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kOwnPage = "orvane://localhost/orvane.html";

// A window's bridge whose dispatch answers every call with its arguments and records it.
class Bridge : public ::testing::Test {
 protected:
  Bridge()
      : bridge_(kKey, "Orvane", [this](CommandCall call) {
          calls_.push_back(call);
          call.responder.resolve_json(call.args_json);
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

// A large call's arguments are the base of the next call's changes; a base the window does not hold
// asks for the call whole and runs nothing. A large answer is packed.
TEST_F(Bridge, RebuildsCallsSentAsChangesAndPacksALargeAnswer) {
  const std::string large = R"({"document":")" + std::string(kPackedAnswerMinBytes, 'x') + R"("})";
  const auto whole = send(message(large, "first"));
  ASSERT_TRUE(whole.answer.ok);
  EXPECT_TRUE(whole.answer.packed);
  EXPECT_EQ(whole.answer.text, base64(*deflate_raw(large)));

  auto unknown = message("[0,1]\n", "second");
  unknown.base = "no-such-call";
  const auto refused = send(unknown);
  EXPECT_FALSE(refused.answer.ok);
  EXPECT_TRUE(refused.resend);
  EXPECT_EQ(refused.answer.text, kBaseNotHeld);
  EXPECT_EQ(calls_.size(), 1U);

  auto changes = message("[-1,4,0,2]\nnew ", "third");
  changes.base = "first";
  const auto rebuilt = send(changes);
  EXPECT_EQ(rebuilt.answer.text, "new {\"");
  EXPECT_FALSE(rebuilt.answer.packed);
  ASSERT_EQ(calls_.size(), 2U);
  EXPECT_EQ(calls_[1].args_json, "new {\"");
}

}  // namespace
}  // namespace orvane::framework
