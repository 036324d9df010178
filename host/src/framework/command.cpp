/*
 * Passes the first answer given to the sink on the event-loop thread, after prepare has run on the
 * answering thread.
 */
#include "framework/command.hpp"

#include "framework/main_thread.hpp"

#include <utility>

namespace orvane::framework {

void Responder::send(bool ok, std::string text) const {
  if (!state_ || state_->answered.exchange(true)) return;
  auto answer = state_->prepare ? state_->prepare(ok, std::move(text)) : std::make_pair(ok, std::move(text));
  // The posted work holds state, so the sink lasts until delivery even if each responder has gone.
  post_to_main_thread(
      [state = state_, answer = std::move(answer)]() mutable { state->sink(answer.first, std::move(answer.second)); });
}

}  // namespace orvane::framework
