#include "framework/command.hpp"

#include "framework/main_thread.hpp"

#include <tuple>

namespace orvane::framework {

void Responder::send(bool ok, std::string text) const {
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->prepare) std::tie(ok, text) = state_->prepare(ok, std::move(text));
  post_to_main_thread([state = state_, ok, text = std::move(text)]() mutable { state->sink(ok, std::move(text)); });
}

}  // namespace orvane::framework
