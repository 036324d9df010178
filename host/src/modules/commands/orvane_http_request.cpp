/*
 * Prepares a page request in full before registering it, so a refusal at any step leaves no task
 * started and no slot taken. The validated result feeds the request builder, and client and
 * request then move into the task. Registration starts that task and gives back the join that this
 * function waits on.
 */
#include "modules/commands/orvane_http_request.hpp"

#include <memory>
#include <string>
#include <utility>

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/transport/send_manual_request.hpp"

namespace orvane::http {
namespace {

ManualResult not_dispatched(std::string_view reason) {
  return Failure{std::string(kNotDispatchedPrefix) + std::string(reason)};
}

// What the request task owns: its client and the request built for it.
struct PreparedSend {
  HttpClient client;
  OutgoingRequest request;
};

}  // namespace

ManualResult orvane_http_request(HttpRequests& requests, const HttpRequest& request, const RequestTaskStarter& start,
                                 const ManualRequestRule& rule, const ManualClientBuilder& build_client) {
  ValidationResult validated = rule(request);
  if (!validated) return not_dispatched(validated.error());

  ClientResult built_client = build_client(kManualRequestTimeout);
  if (!built_client) return not_dispatched(built_client.error());
  auto& client = built_client.value();

  OutgoingRequestResult built_request = build_manual_request(client, request, validated.value());
  if (!built_request) return not_dispatched(built_request.error());

  // std::function needs a copyable callable, so the task holds its data through a shared pointer.
  // The client moves only now because the request builder above still used it.
  auto prepared = std::make_shared<PreparedSend>(PreparedSend{std::move(client), std::move(built_request).value()});
  RequestTask task = [prepared](const std::stop_token& stop) {
    // This moves the request out, so the task can run only once.
    return send_manual_request(prepared->client, std::move(prepared->request), kMaxResponseBytes, stop);
  };

  RegistrationResult registered = register_manual_request(requests, request.id, std::move(task), start);
  if (!registered) return not_dispatched(registered.error());

  ManualResult result = registered.value()();
  // Must follow the join: freeing the slot earlier would admit a second request while this one
  // still runs.
  finish_manual_request(requests, request.id);
  return result;
}

}  // namespace orvane::http
