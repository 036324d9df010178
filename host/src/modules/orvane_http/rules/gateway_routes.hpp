// The routes the allow-list admits, one row each: host, method, path, and the rules that the
// query, the body and the bearer must obey on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "modules/orvane_http/rules/http_request.hpp"
#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

enum class PathShape {
  kExact,      // the path is the route's path
  kSegment,    // the route's path and one non-empty segment; "%2F" stays inside the segment
  kListingId,  // the route's path and a listing id
};

struct PathRule {
  PathShape shape;
  std::string_view path;
};

// Each rule fails with the refusal the route answers when only that rule fails.
struct QueryRule {
  Result<> (*admits)(const url::Url& url);
};

struct BodyRule {
  Result<> (*admits)(const std::optional<std::string>& body);
  // Checked before the body is read.
  std::size_t max_bytes;
};

enum class BearerRule {
  kAbsent,  // no bearer at all, not even an empty one
  kAny,     // not looked at
  kUsable,  // present and not blank
};

struct Route {
  std::string_view host;
  std::string_view method;
  PathRule path;
  QueryRule query;
  BodyRule body;
  BearerRule bearer;
};

// The first route whose host, method and path fit; nothing when none does.
const Route* find_route(std::string_view host, std::string_view method, std::string_view path);

// Done when the request obeys the route's body, bearer and query rules (checked in that order), else
// the refusal.
Result<> route_admits(const Route& route, const HttpRequest& request, const url::Url& url);

}  // namespace orvane::http
