// A page request's task and the async run time's handles on it, as the registry and the command use them.
#pragma once

#include <functional>
#include <stop_token>

#include "framework/runtime/async_runtime.hpp"
#include "modules/orvane_http/transport/native_response.hpp"

namespace orvane::http {

// A task not yet started. It watches the token at each of its waits and fails with "Request aborted"
// once it gave up.
using RequestTask = std::function<ManualResult(std::stop_token)>;

// Waits for a started task's end; "Request aborted" when it was aborted or ended abnormally.
using RequestJoin = std::function<ManualResult()>;

// Asks the run time to abort a started task: callable from any thread, any number of times, never
// blocks, and does nothing once the task has ended. Dropping it leaves the task alone.
using RequestAbort = std::function<void()>;

struct StartedRequestTask {
  RequestAbort abort;
  RequestJoin join;
};

// Starts a task on the async run time; it may run at once on another thread.
using RequestTaskStarter = std::function<StartedRequestTask(RequestTask)>;

// Starts request tasks on the host's worker pool; the run time must outlive the tasks.
RequestTaskStarter start_on(framework::AsyncRuntime& runtime);

}  // namespace orvane::http
