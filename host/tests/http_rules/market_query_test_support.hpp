// Sending a market listing query through the allow-list and reading its outcome.
#pragma once

#include <string>

#include "build_settings.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"

namespace orvane::http::testing {

inline const char* const kAccepted = "accepted";

// "accepted", or the refusal text, for GET /market/listing?<query> with a bearer.
inline std::string market_query_outcome(const std::string& query) {
  const std::string url = std::string("https://") + build_settings::kApiHost + "/market/listing?" + query;
  const auto result = validate_manual_request(HttpRequest{"req-1", url, "GET", std::nullopt, "token"});
  if (std::holds_alternative<url::Url>(result)) return kAccepted;
  return result.error();
}

}  // namespace orvane::http::testing
