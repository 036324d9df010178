// The request task's work: send once, read the head and, for a success status, a bounded body.
#pragma once

#include <cstddef>
#include <stop_token>

#include "modules/orvane_http/transport/http_client.hpp"
#include "modules/orvane_http/transport/native_response.hpp"

namespace orvane::http {

inline constexpr std::size_t kMaxResponseBytes = std::size_t{10} * 1024 * 1024;

// The answer or a failure text; "Request aborted" when the stop token was triggered while the
// exchange was under way (the exchange is then dropped with its connection).
ManualResult send_manual_request(HttpClient& client, OutgoingRequest request, std::size_t limit,
                                 const std::stop_token& stop);

}  // namespace orvane::http
