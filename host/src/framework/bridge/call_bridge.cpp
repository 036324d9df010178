#include "framework/bridge/call_bridge.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "framework/bridge/answer_packing.hpp"
#include "framework/platform/main_thread.hpp"
#include "framework/platform/navigation_policy.hpp"

namespace orvane::framework {
namespace {

constexpr std::size_t kLaunchKeyBytes = 16;

// A piece's index or count: a whole number from 0 to the most pieces a call may have.
std::optional<std::size_t> piece_number(double number) {
  if (!(number >= 0 && number <= static_cast<double>(CallPieces::kMaxPieces))) return std::nullopt;
  const auto whole = static_cast<std::size_t>(number);
  if (static_cast<double>(whole) != number) return std::nullopt;
  return whole;
}

void refuse(const CallBridge::Reply& reply, const char* text, bool resend = false) {
  reply({.answer = {false, text}, .resend = resend, .acknowledged = false, .base = KeptBase::kNone});
}

}  // namespace

// The window's calls on their way to the dispatch, on the event-loop thread.
struct CallBridge::Calls : std::enable_shared_from_this<Calls> {
  Calls(std::string window_label, Dispatch dispatch, Offload offload)
      : window_label(std::move(window_label)), dispatch(std::move(dispatch)), offload(std::move(offload)) {}

  // A whole call, or one that waits for its rebuild from changes.
  struct Waiting {
    std::uint64_t serial = 0;
    std::string id;
    Reply reply;
    CommandCall call;
    std::string base;  // the id of the call's base; empty when whole
    // The base as it was when the call came, which the call is rebuilt from whatever is kept after.
    std::shared_ptr<const Base> held;
    std::string changes;
    bool ready = false;
    bool rebuilding = false;
  };

  // Lets the next rebuilt call start once the one it stands for is answered, or dropped unanswered.
  class RebuildTurn {
   public:
    explicit RebuildTurn(std::weak_ptr<Calls> calls) : calls_(std::move(calls)) {}
    RebuildTurn(const RebuildTurn&) = delete;
    RebuildTurn& operator=(const RebuildTurn&) = delete;
    ~RebuildTurn() { end(); }
    void end() {
      if (const auto calls = std::exchange(calls_, {}).lock()) {
        calls->rebuild_turn_taken = false;
        calls->advance();
      }
    }

   private:
    std::weak_ptr<Calls> calls_;
  };

  void add(Waiting waiting) {
    if (!waiting.base.empty()) {
      waiting.held = call_base.held(waiting.base);
      if (!waiting.held) return refuse(waiting.reply, kBaseNotHeld, true);
    }
    waiting.serial = next_serial++;
    waiting.ready = waiting.base.empty();
    queue.push_back(std::move(waiting));
    advance();
  }

  // Dispatches the calls at the front that are ready, and starts the next rebuild when none runs.
  void advance() {
    while (!queue.empty() && queue.front().ready) {
      Waiting ready = std::move(queue.front());
      queue.pop_front();
      send(std::move(ready));
    }
    if (rebuild_turn_taken) return;
    auto next = queue.begin();
    while (next != queue.end() && (next->ready || next->rebuilding)) ++next;
    if (next == queue.end()) return;
    rebuild_turn_taken = true;
    next->rebuilding = true;
    offload([calls = weak_from_this(), serial = next->serial, base = std::move(next->held),
             changes = std::move(next->changes)] {
      auto rebuilt = CallBase::apply(*base, changes, CallPieces::kMaxCallBytes);
      post_to_main_thread([calls, serial, rebuilt = std::move(rebuilt)]() mutable {
        if (const auto held = calls.lock()) held->take_rebuilt(serial, std::move(rebuilt));
      });
    });
  }

  void take_rebuilt(std::uint64_t serial, Rebuilt rebuilt) {
    auto waiting = queue.begin();
    while (waiting != queue.end() && waiting->serial != serial) ++waiting;
    if (waiting == queue.end()) return;
    if (rebuilt.state != Rebuilt::State::kRebuilt) {
      // A call too large to rebuild would be too large whole, and is refused as that one would be.
      refuse(waiting->reply, rebuilt.resend() ? kBaseNotHeld : kUnfitPiece, rebuilt.resend());
      queue.erase(waiting);
      rebuild_turn_taken = false;
      return advance();
    }
    waiting->call.args_json = std::move(rebuilt.text);
    waiting->call.copied = std::move(rebuilt.copied);
    waiting->call.base_note = std::move(rebuilt.note);
    waiting->ready = true;
    advance();
  }

  void send(Waiting waiting) {
    CommandCall call = std::move(waiting.call);
    // A rebuilt call keeps the turn of the rebuilds until its answer.
    auto turn = waiting.base.empty() ? nullptr : std::make_shared<RebuildTurn>(weak_from_this());
    call.window_label = window_label;
    call.webview_label = window_label;
    // The text the command hands back is kept, on the event-loop thread, before the page hears the
    // answer that tells it so.
    call.responder = Responder(
        [reply = std::move(waiting.reply), calls = weak_from_this(), id = std::move(waiting.id), turn](Answer answer) {
          const auto held = calls.lock();
          auto taken = held ? held->call_base.take(id, answer) : CallBase::Taken{};
          // The text a kept one replaced may be as long as a call: it is let go off the event loop.
          if (taken.replaced) held->offload([replaced = std::move(taken.replaced)] {});
          answer.kept_text = std::string();
          answer.note.reset();
          reply({.answer = std::move(answer), .resend = false, .acknowledged = false, .base = taken.heard});
          if (turn) turn->end();
        },
        pack_answer);
    dispatch(std::move(call));
  }

  std::string window_label;
  Dispatch dispatch;
  Offload offload;
  CallBase call_base;
  std::deque<Waiting> queue;  // in the order the calls came
  std::uint64_t next_serial = 0;
  bool rebuild_turn_taken = false;  // a rebuilt call is being rebuilt or runs
};

CallBridge::CallBridge(std::string launch_key, std::string window_label, Dispatch dispatch, Offload offload)
    : launch_key_(std::move(launch_key)),
      calls_(std::make_shared<Calls>(std::move(window_label), std::move(dispatch), std::move(offload))) {}

void CallBridge::receive(std::string_view page_address, BridgeMessage message, Reply reply) {
  if (!may_show_page(page_address) || launch_key_.empty() || message.key != launch_key_) {
    return refuse(reply, kForeignCallText);
  }
  const auto index = piece_number(message.index);
  const auto count = piece_number(message.count);
  if (!index || !count) return refuse(reply, kUnfitPiece);
  auto whole = pieces_.add(message.id, *index, *count, std::move(message.text));
  if (whole.state == CallPieces::State::kRefused) return refuse(reply, kUnfitPiece);
  if (whole.state == CallPieces::State::kWaiting) {
    return reply({.answer = {true, {}}, .resend = false, .acknowledged = true, .base = KeptBase::kNone});
  }

  Calls::Waiting waiting;
  waiting.id = std::move(message.id);
  waiting.reply = std::move(reply);
  waiting.call.name = std::move(message.command);
  waiting.call.bytes_payload = message.bytes;
  waiting.base = std::move(message.base);
  if (waiting.base.empty()) {
    waiting.call.args_json = std::move(whole.text);
  } else {
    waiting.changes = std::move(whole.text);
  }
  calls_->add(std::move(waiting));
}

std::string new_launch_key() {
  std::array<unsigned char, kLaunchKeyBytes> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char byte : bytes) {
    key += kHex[byte >> 4];
    key += kHex[byte & 0xF];
  }
  return key;
}

}  // namespace orvane::framework
