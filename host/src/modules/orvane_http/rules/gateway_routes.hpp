// The routes the allow-list admits, one row each: host, method, path, and the rules that the
// query, the body and the bearer must obey on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "modules/orvane_http/rules/http_request.hpp"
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

struct QueryRule {
  bool (*admits)(const url::Url& url);
  // The refusal when only the query fails on this route.
  const char* refusal;
};

struct BodyRule {
  bool (*admits)(const std::optional<std::string>& body);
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

// Nothing when the request obeys the route's body, bearer and query rules (checked in that order),
// else the refusal text.
std::optional<std::string> route_refusal(const Route& route, const HttpRequest& request, const url::Url& url);

}  // namespace orvane::http
