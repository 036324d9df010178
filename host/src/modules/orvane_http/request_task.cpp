#include "modules/orvane_http/request_task.hpp"

#include <utility>

namespace orvane::http {

RequestTaskStarter start_on(framework::AsyncRuntime& runtime) {
  return [&runtime](RequestTask task) {
    auto handle = runtime.spawn(std::move(task));
    return StartedRequestTask{
        [handle] { handle.abort(); },
        [handle]() -> std::optional<ManualResult> {
          std::optional<std::optional<ManualResult>> ended = handle.join();  // empty: dropped before it ran
          if (!ended) return std::nullopt;
          return std::move(*ended);
        }};
  };
}

}  // namespace orvane::http
