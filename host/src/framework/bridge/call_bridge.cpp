#include "framework/bridge/call_bridge.hpp"

#include <sys/random.h>

#include <array>
#include <optional>
#include <utility>

#include "framework/bridge/answer_packing.hpp"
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

}  // namespace

CallBridge::CallBridge(std::string launch_key, std::string window_label, Dispatch dispatch)
    : launch_key_(std::move(launch_key)), window_label_(std::move(window_label)), dispatch_(std::move(dispatch)) {}

void CallBridge::receive(std::string_view page_address, BridgeMessage message, Reply reply) {
  auto refuse = [&](const char* text, bool resend = false) { reply({{false, text}, resend}); };
  if (!may_show_page(page_address) || launch_key_.empty() || message.key != launch_key_) {
    return refuse(kForeignCallText);
  }
  const auto index = piece_number(message.index);
  const auto count = piece_number(message.count);
  if (!index || !count) return refuse(kUnfitPiece);
  auto whole = pieces_.add(message.id, *index, *count, std::move(message.text));
  if (whole.state == CallPieces::State::kRefused) return refuse(kUnfitPiece);
  if (whole.state == CallPieces::State::kWaiting) return reply({{true, {}}, false, true});

  CommandCall call;
  if (message.base.empty()) {
    call.args_json = std::move(whole.text);
  } else {
    auto rebuilt = bases_->rebuild(message.base, whole.text);
    if (!rebuilt) return refuse(kBaseNotHeld, true);
    call.args_json = std::move(rebuilt->text);
    call.copied = std::move(rebuilt->copied);
    call.base_note = std::move(rebuilt->note);
  }
  call.name = std::move(message.command);
  call.bytes_payload = message.bytes;
  call.window_label = window_label_;
  call.webview_label = window_label_;
  // The text the command hands back is kept, on the event-loop thread, before the page hears the
  // answer that tells it so.
  call.responder = Responder(
      [reply = std::move(reply), bases = std::weak_ptr(bases_), id = std::move(message.id)](Answer answer) {
        KeptBase kept = answer.kept;
        const auto held = bases.lock();
        if (kept != KeptBase::kNone && !(held && held->keep(id, std::move(answer.kept_text), std::move(answer.note)))) {
          kept = KeptBase::kNone;
        }
        answer.kept_text = std::string();
        answer.note.reset();
        reply({.answer = std::move(answer), .resend = false, .acknowledged = false, .base = kept});
      },
      pack_answer);
  dispatch_(std::move(call));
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
