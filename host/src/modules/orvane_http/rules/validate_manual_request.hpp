// The gateway's allow-list: every page request passes it before anything is built or sent.
#pragma once

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/http_request.hpp"
#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

// The parsed URL to send the request to, or the refusal text.
using ValidationResult = Result<url::Url>;

ValidationResult validate_manual_request(const HttpRequest& request);

}  // namespace orvane::http
