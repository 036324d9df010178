/*
 * Narrows a request step by step: sizes, URL syntax, URL parts, then the route. The route is found
 * by host, method and path, and has the last word through route_admits. Failures before that call
 * share one text, while a refusal from it is passed on unchanged.
 */
#include "modules/orvane_http/rules/validate_manual_request.hpp"

#include <cstddef>
#include <utility>

#include "modules/orvane_http/rules/gateway_routes.hpp"

namespace orvane::http {

namespace {

// These limits count bytes, and a length equal to the limit still passes.
constexpr std::size_t kMaxIdBytes = 128;
constexpr std::size_t kMaxUrlBytes = 8192;
constexpr std::size_t kMaxBearerBytes = 20000;

ValidationResult unsupported_request() { return Failure{std::string(kUnsupportedManualRequest)}; }

}  // namespace

ValidationResult validate_manual_request(const HttpRequest& request) {
  // Sizes come before any parsing, so oversized input costs nothing.
  if (request.id.empty() || request.id.size() > kMaxIdBytes || request.url.size() > kMaxUrlBytes ||
      (request.bearer && request.bearer->size() > kMaxBearerBytes)) {
    return unsupported_request();
  }
  auto url = url::parse_url(request.url);
  if (!url) return unsupported_request();
  if (url->scheme != url::kHttpsScheme || !url->username.empty() || !url->password.empty() || url->port ||
      url->fragment) {
    return unsupported_request();
  }
  const Route* route = find_route(url->host, request.method, url->path);
  if (!route) return unsupported_request();
  if (auto admitted = route_admits(*route, request, *url); !admitted) return std::move(admitted).failure();
  // Moved out only here, because the route check above still reads the URL.
  return std::move(*url);
}

}  // namespace orvane::http
