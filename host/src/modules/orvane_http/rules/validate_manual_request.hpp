// The gateway's allow-list: every page request passes it before anything is built or sent.
#pragma once

#include <string>

#include "modules/orvane_http/rules/http_request.hpp"
#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

inline constexpr const char* kUnsupportedManualRequest = "Unsupported manual request";
inline constexpr const char* kInvalidMarketQuery = "INVALID_MARKET_QUERY";

// The parsed URL to send the request to, or the refusal text.
using ValidationResult = Result<url::Url>;

ValidationResult validate_manual_request(const HttpRequest& request);

}  // namespace orvane::http
