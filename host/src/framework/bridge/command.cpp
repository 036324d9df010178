/*
 * Carries one answer from the thread that gives it to the sink on the event-loop thread.
 */
#include "framework/bridge/command.hpp"

#include "framework/platform/main_thread.hpp"

#include <utility>

namespace orvane::framework {

void Responder::send(Answer answer) const {
  // The exchange lets one of several racing threads through; a default-made responder has no state
  // and drops the answer.
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->prepare) answer = state_->prepare(std::move(answer));
  post_to_main_thread([state = state_, answer = std::move(answer)]() mutable { state->sink(std::move(answer)); });
}

std::shared_ptr<Responder::State> Responder::share(std::unique_ptr<State> state) {
  return {state.release(), [](State* held) { post_to_main_thread([held] { delete held; }); }};
}

}  // namespace orvane::framework
