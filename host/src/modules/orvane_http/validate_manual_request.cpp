/*
 * Answers a request with the kUnsupportedManualRequest text, without reading it.
 */
#include "modules/orvane_http/validate_manual_request.hpp"

namespace orvane::http {

ValidationResult validate_manual_request(const HttpRequest&) { return std::string(kUnsupportedManualRequest); }

}  // namespace orvane::http
