/*
 * Joins a call's pieces in whatever order they come, holding unfinished calls in a queue with the
 * oldest in front. A lone piece passes straight through, while a piece that does not fit costs its
 * whole call.
 */
#include "framework/bridge/call_pieces.hpp"

#include <algorithm>
#include <utility>

namespace orvane::framework {

CallPieces::Outcome CallPieces::add(std::string_view id, std::size_t index, std::size_t count, std::string piece) {
  if (count == 1 && index == 0 && piece.size() <= kMaxCallBytes) return {State::kWhole, std::move(piece)};
  auto call = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.id == id; });
  const std::size_t bytes = call == calls_.end() ? 0 : call->bytes;
  // bytes stays within kMaxCallBytes, so the subtraction cannot wrap. A repeated index or a count
  // other than the call's first one is refused too.
  const bool fits = count > 1 && count <= kMaxPieces && index < count && piece.size() <= kMaxCallBytes - bytes &&
                    (call == calls_.end() || (call->pieces.size() == count && !call->received[index]));
  if (!fits) {
    if (call != calls_.end()) calls_.erase(call);
    return {State::kRefused, {}};
  }
  if (call == calls_.end()) {
    if (calls_.size() == kMaxCalls) calls_.pop_front();
    Call& added = calls_.emplace_back();
    added.id = std::string(id);
    added.pieces.resize(count);
    added.received.resize(count);
    added.missing = count;
    call = std::prev(calls_.end());
    // Every piece but the last is about as long as this one.
    call->text.reserve(std::min(count * piece.size(), kMaxCallBytes));
  }
  call->bytes += piece.size();
  call->pieces[index] = std::move(piece);
  call->received[index] = true;
  // When pieces arrive as 0, 2, 1, piece 0 is appended at once, 2 waits, and the arrival of 1
  // appends both.
  while (call->appended < count && call->received[call->appended]) {
    call->text += call->pieces[call->appended];
    // Swapping with an empty string gives the buffer back, where clear() would keep it.
    std::string().swap(call->pieces[call->appended]);
    ++call->appended;
  }
  if (--call->missing > 0) return {State::kWaiting, {}};

  std::string text = std::move(call->text);
  calls_.erase(call);
  return {State::kWhole, std::move(text)};
}

}  // namespace orvane::framework
