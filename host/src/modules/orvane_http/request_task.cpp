#include "modules/orvane_http/request_task.hpp"

#include <optional>
#include <string>
#include <utility>

#include "modules/orvane_http/gateway_texts.hpp"

namespace orvane::http {

RequestTaskStarter start_on(framework::AsyncRuntime& runtime) {
  return [&runtime](RequestTask task) {
    auto handle = runtime.spawn(std::move(task));
    return StartedRequestTask{[handle] { handle.abort(); },
                              [handle]() -> ManualResult {
                                try {
                                  std::optional<ManualResult> ended = handle.join();  // empty: dropped before it ran
                                  if (ended) return std::move(*ended);
                                } catch (...) {
                                  // A task that threw ended abnormally; nothing of it reaches the page.
                                }
                                return Failure{std::string(kRequestAborted)};
                              }};
  };
}

}  // namespace orvane::http
