// The registry of page requests: one active request at a time, and the ids cancelled before their
// request was registered. One lock guards both; a failure while it is held leaves it broken for good.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "modules/orvane_http/request_task.hpp"
#include "result.hpp"

namespace orvane::http {

inline constexpr std::size_t kMaxCancelledIds = 64;

class HttpRequests;

// The join handle of the started task, or the refusal text; a refused task never runs.
using RegistrationResult = Result<RequestJoin>;

// Admits a request: a broken lock, an id cancelled in advance (which is used up) or another active
// request refuses it; otherwise the task is started and recorded as the active request.
RegistrationResult register_manual_request(HttpRequests& requests, std::string id, RequestTask task,
                                           const RequestTaskStarter& start);

// Empties the active slot when it holds this id, without aborting; otherwise changes nothing.
void finish_manual_request(HttpRequests& requests, std::string_view id);

// Aborts the active request when it has this id, else remembers the id; fails when the lock is broken.
Result<> cancel_manual_request(HttpRequests& requests, std::string_view id);

class HttpRequests {
 public:
  HttpRequests() = default;
  HttpRequests(const HttpRequests&) = delete;
  HttpRequests& operator=(const HttpRequests&) = delete;

 private:
  struct ActiveRequest {
    std::string id;
    RequestAbort abort;
  };

  friend RegistrationResult register_manual_request(HttpRequests&, std::string, RequestTask, const RequestTaskStarter&);
  friend void finish_manual_request(HttpRequests&, std::string_view);
  friend Result<> cancel_manual_request(HttpRequests&, std::string_view);

  std::mutex mutex_;
  bool broken_ = false;
  std::optional<ActiveRequest> active_;
  std::deque<std::string> cancelled_ids_;  // oldest first, no two equal, never the active id
};

}  // namespace orvane::http
