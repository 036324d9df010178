// A test stand-in for the allow-list that the dispatcher hands the request command: it admits any
// https URL on the configured API host.
#pragma once

#include <string>

#include "build_settings.hpp"
#include "modules/orvane_http/rules/http_request.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"

namespace orvane::http::testing {

inline ValidationResult admit_api_host(const HttpRequest& request) {
  const std::string prefix = std::string("https://") + build_settings::kApiHost + "/";
  if (!request.url.starts_with(prefix)) return Failure{std::string(kUnsupportedManualRequest)};
  url::Url url;
  url.scheme = "https";
  url.host = build_settings::kApiHost;
  const std::string rest = request.url.substr(prefix.size() - 1);
  const auto question = rest.find('?');
  url.path = rest.substr(0, question);
  if (question != std::string::npos) url.query = rest.substr(question + 1);
  return url;
}

inline std::string api_url(const std::string& path) {
  return std::string("https://") + build_settings::kApiHost + path;
}

}  // namespace orvane::http::testing
