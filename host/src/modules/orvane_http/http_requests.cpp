/*
 * Admits, ends and cancels page requests under one mutex, so a cancel finds its request either
 * recorded as active or not yet registered, never in between. A cancel that comes first leaves its
 * id behind for the registration to find. An exception while starting or cancelling sets broken_,
 * after which requests and cancels are refused.
 */
#include "modules/orvane_http/http_requests.hpp"

#include <algorithm>
#include <utility>

#include "modules/orvane_http/gateway_texts.hpp"

namespace orvane::http {

RegistrationResult register_manual_request(HttpRequests& requests, std::string id, RequestTask task,
                                           const RequestTaskStarter& start) {
  const std::lock_guard lock(requests.mutex_);
  if (requests.broken_) return Failure{std::string(kManualRequestFailed)};
  auto& cancelled = requests.cancelled_ids_;
  if (const auto hit = std::find(cancelled.begin(), cancelled.end(), id); hit != cancelled.end()) {
    // Using up the id lets a later request with the same id through.
    cancelled.erase(hit);
    return Failure{std::string(kRequestAborted)};
  }
  if (requests.active_) return Failure{std::string(kManualRequestAlreadyRunning)};
  try {
    // Starting and recording happen under the same lock; otherwise a cancel could miss a task that
    // already runs.
    StartedRequestTask started = start(std::move(task));
    requests.active_.emplace(HttpRequests::ActiveRequest{std::move(id), std::move(started.abort)});
    return std::move(started.join);
  } catch (...) {
    requests.broken_ = true;
    return Failure{std::string(kManualRequestFailed)};
  }
}

void finish_manual_request(HttpRequests& requests, std::string_view id) {
  const std::lock_guard lock(requests.mutex_);
  // The id must match, so a late finish cannot free another request's slot.
  if (requests.broken_ || !requests.active_ || requests.active_->id != id) return;
  requests.active_.reset();
}

Result<> cancel_manual_request(HttpRequests& requests, std::string_view id) {
  const std::lock_guard lock(requests.mutex_);
  if (requests.broken_) return Failure{kManualRequestFailed};
  try {
    if (requests.active_ && requests.active_->id == id) {
      // The slot stays taken until finish_manual_request empties it.
      requests.active_->abort();
      return Done{};
    }
    auto& cancelled = requests.cancelled_ids_;
    if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) return Done{};
    // With 64 ids remembered, the next one pushes out the oldest.
    if (cancelled.size() == kMaxCancelledIds) cancelled.pop_front();
    cancelled.emplace_back(id);
    return Done{};
  } catch (...) {
    requests.broken_ = true;
    return Failure{kManualRequestFailed};
  }
}

}  // namespace orvane::http
