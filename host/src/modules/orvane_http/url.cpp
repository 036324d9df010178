/*
 * Joins a URL's stored parts into text as they stand, without escaping; a query or fragment that
 * is present but empty still writes its delimiter.
 */
#include "modules/orvane_http/url.hpp"

namespace orvane::http {

std::string Url::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view) { return std::nullopt; }

}  // namespace orvane::http
