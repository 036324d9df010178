#include "modules/commands/orvane_http_cancel.hpp"

#include "modules/orvane_http/gateway_texts.hpp"
#include "window_label.hpp"

namespace orvane::http {

std::optional<std::string> orvane_http_cancel(std::string_view window_label, HttpRequests& requests,
                                              std::string_view id) {
  if (window_label != kWindowLabel) return std::string(kWindowRequired);
  if (id.empty() || id.size() > kMaxRequestIdBytes) return std::string(kInvalidRequestIdentifier);
  return cancel_manual_request(requests, id);
}

}  // namespace orvane::http
