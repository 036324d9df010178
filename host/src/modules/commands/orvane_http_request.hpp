// The body of the asynchronous command that sends one page request through the gateway.
#pragma once

#include <chrono>
#include <functional>

#include "modules/orvane_http/http_requests.hpp"
#include "modules/orvane_http/request_task.hpp"
#include "modules/orvane_http/rules/http_request.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"
#include "modules/orvane_http/transport/http_client.hpp"

namespace orvane::http {

using ManualRequestRule = std::function<ValidationResult(const HttpRequest&)>;
using ManualClientBuilder = std::function<ClientResult(std::chrono::milliseconds)>;

// Runs the allow-list, the client and request builders and the registration (each refusal prefixed
// "NOT_DISPATCHED:"), then waits for the request task without holding any lock and frees the
// registry's slot before it answers: the response, or the error text. Call it from a worker of the
// async run time: it blocks until the request has ended.
ManualResult orvane_http_request(HttpRequests& requests, const HttpRequest& request, const RequestTaskStarter& start,
                                 const ManualRequestRule& rule = validate_manual_request,
                                 const ManualClientBuilder& build_client = build_manual_client);

}  // namespace orvane::http
