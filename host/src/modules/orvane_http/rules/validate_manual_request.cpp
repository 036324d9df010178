#include "modules/orvane_http/rules/validate_manual_request.hpp"

#include <cstddef>
#include <string_view>

#include "build_settings.hpp"
#include "modules/orvane_http/rules/listing_body.hpp"
#include "modules/orvane_http/rules/market_search.hpp"
#include "modules/orvane_http/rules/own_listings_query.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"
#include "modules/orvane_http/rules/sign_in_start_body.hpp"
#include "modules/orvane_http/rules/text_rule.hpp"
#include "url/form_urlencoded.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kMaxIdBytes = 128;
constexpr std::size_t kMaxUrlBytes = 8192;
constexpr std::size_t kMaxBearerBytes = 20000;
constexpr std::size_t kMaxBodyBytes = 2048;
constexpr std::size_t kMaxListingBodyBytes = 262144;
constexpr std::size_t kMaxListingIdBytes = 128;
constexpr std::size_t kStashQueryPairs = 3;

constexpr std::string_view kSignInStartPath = "/api/auth/oauth/start";
constexpr std::string_view kSignInIdentityPath = "/api/auth/oauth/me";
constexpr std::string_view kSignInPollPrefix = "/api/auth/oauth/poll/";
constexpr std::string_view kStashPrefix = "/game/stash/";
constexpr std::string_view kListingsPath = "/market/listing";
constexpr std::string_view kListingPrefix = "/market/listing/";

ValidationResult unsupported_request() { return std::string(kUnsupportedManualRequest); }

// The path is the prefix and one non-empty segment; "%2F" stays inside the segment.
bool is_single_segment_path(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return false;
  const std::string_view rest = path.substr(prefix.size());
  return !rest.empty() && rest.find('/') == std::string_view::npos;
}

bool is_valid_listing_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxListingIdBytes) return false;
  for (const char c : id) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
    if (!allowed) return false;
  }
  return true;
}

bool has_usable_bearer(const HttpRequest& request) { return request.bearer && !is_blank(*request.bearer); }

ValidationResult validate_companion_route(const HttpRequest& request, const url::Url& url) {
  if (url.query) return unsupported_request();
  if (url.path == kSignInStartPath) {
    if (request.method != "POST" || request.bearer) return unsupported_request();
    if (!is_sign_in_start_body(request.body.value_or(""))) return unsupported_request();
    return url;
  }
  if (request.method != "GET" || request.body) return unsupported_request();
  if (url.path == kSignInIdentityPath || is_single_segment_path(url.path, kSignInPollPrefix)) return url;
  return unsupported_request();
}

ValidationResult validate_api_route(const HttpRequest& request, const url::Url& url, bool listing_creation) {
  if (request.method == "GET" && !request.body && is_single_segment_path(url.path, kStashPrefix)) {
    const auto pairs = url::parse_form_urlencoded(url.query.value_or(""));
    if (pairs.size() != kStashQueryPairs || count_account_keys(pairs) != 1 ||
        check_boolean_keys({"softcore", "ladder"}, pairs)) {
      return unsupported_request();
    }
    return url;
  }
  if (url.path == kListingsPath && request.method == "GET" && !request.body) {
    if (!has_usable_bearer(request)) return unsupported_request();
    if (validate_market_search(url) || validate_own_listings(url)) return url;
    return std::string(kInvalidMarketQuery);
  }
  if ((request.method == "GET" || request.method == "DELETE") && !request.body && !url.query &&
      url.path.starts_with(kListingPrefix) && is_valid_listing_id(std::string_view(url.path).substr(kListingPrefix.size()))) {
    if (!has_usable_bearer(request)) return unsupported_request();
    return url;
  }
  if (listing_creation && request.bearer && request.body && !is_blank(*request.bearer) &&
      validate_listing_body(*request.body)) {
    return url;
  }
  return unsupported_request();
}

}  // namespace

ValidationResult validate_manual_request(const HttpRequest& request) {
  // Sizes come before any parsing, so oversized input costs nothing.
  if (request.id.empty() || request.id.size() > kMaxIdBytes || request.url.size() > kMaxUrlBytes ||
      (request.bearer && request.bearer->size() > kMaxBearerBytes)) {
    return unsupported_request();
  }
  const auto url = url::parse_url(request.url);
  if (!url) return unsupported_request();
  if (url->scheme != "https" || !url->username.empty() || !url->password.empty() || url->port || url->fragment) {
    return unsupported_request();
  }
  const bool listing_creation =
      url->host == build_settings::kApiHost && url->path == kListingsPath && request.method == "POST" && !url->query;
  if (request.body && request.body->size() > (listing_creation ? kMaxListingBodyBytes : kMaxBodyBytes)) {
    return unsupported_request();
  }
  if (url->host == build_settings::kCompanionHost) return validate_companion_route(request, *url);
  if (url->host == build_settings::kApiHost) return validate_api_route(request, *url, listing_creation);
  return unsupported_request();
}

}  // namespace orvane::http
