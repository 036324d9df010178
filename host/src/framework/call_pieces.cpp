/*
 * Keeps a call's pieces until the last one arrives, then joins them by index, so the order of
 * arrival does not matter. Unfinished calls sit in a queue with the oldest in front.
 */
#include "framework/call_pieces.hpp"

#include <algorithm>
#include <utility>

namespace orvane::framework {

CallPieces::Outcome CallPieces::add(std::string_view id, std::size_t index, std::size_t count, std::string piece) {
  if (count == 1 && index == 0) return {State::kWhole, std::move(piece)};
  auto call = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.id == id; });
  // index < count is tested before received[index] is read, which keeps the read in range; the
  // count must equal the one the call began with.
  const bool fits = count > 1 && count <= kMaxPieces && index < count &&
                    (call == calls_.end() || (call->pieces.size() == count && !call->received[index]));
  if (!fits) {
    if (call != calls_.end()) calls_.erase(call);
    return {State::kRefused, {}};
  }
  if (call == calls_.end()) {
    if (calls_.size() == kMaxCalls) calls_.pop_front();
    calls_.push_back(Call{std::string(id), std::vector<std::string>(count), std::vector<bool>(count), count});
    call = std::prev(calls_.end());
  }
  call->pieces[index] = std::move(piece);
  call->received[index] = true;
  if (--call->missing > 0) return {State::kWaiting, {}};

  // Adding up the sizes first lets the text be filled without reallocating.
  std::size_t size = 0;
  for (const auto& part : call->pieces) size += part.size();
  std::string text;
  text.reserve(size);
  for (const auto& part : call->pieces) text += part;
  calls_.erase(call);
  return {State::kWhole, std::move(text)};
}

}  // namespace orvane::framework
