/*
 * Refuses an empty id or one longer than 128 bytes before the registry can remember it, then
 * passes the cancel on.
 */
#include "modules/commands/orvane_http_cancel.hpp"

#include "modules/orvane_http/gateway_texts.hpp"

namespace orvane::http {

Result<> orvane_http_cancel(HttpRequests& requests, std::string_view id) {
  if (id.empty() || id.size() > kMaxRequestIdBytes) return Failure{kInvalidRequestIdentifier};
  return cancel_manual_request(requests, id);
}

}  // namespace orvane::http
