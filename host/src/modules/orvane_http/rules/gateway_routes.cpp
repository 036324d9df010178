/*
 * Holds the gateway's allow-list as a constant table and the checks its rows point to. A caller
 * first looks up the row with find_route by host, method and path, then passes it to route_admits,
 * which tests body, bearer and query against that row. Most checks refuse with one general text,
 * while the listing body and market query checks can return their own. A new route needs a row
 * and, where no existing rule fits, a new check function.
 */
#include "modules/orvane_http/rules/gateway_routes.hpp"

#include "build_settings.hpp"
#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/listing_body.hpp"
#include "modules/orvane_http/rules/market_search.hpp"
#include "modules/orvane_http/rules/own_listings_query.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"
#include "modules/orvane_http/rules/sign_in_start_body.hpp"
#include "modules/orvane_http/rules/text_rule.hpp"
#include "url/form_urlencoded.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kMaxBodyBytes = 2048;
// 256 KiB, 128 times the limit for the sign-in body.
constexpr std::size_t kMaxListingBodyBytes = 262144;
constexpr std::size_t kMaxListingIdBytes = 128;
constexpr std::size_t kStashQueryPairs = 3;

Failure unsupported() { return Failure{kUnsupportedManualRequest}; }

// Done when the rule holds, else the allow-list's general refusal.
Result<> unsupported_unless(bool holds) {
  if (holds) return Done{};
  return unsupported();
}

// Tests whether a query is present, not what it holds, so an empty but present one is refused too.
Result<> check_no_query(const url::Url& url) { return unsupported_unless(!url.query); }

Result<> check_stash_query(const url::Url& url) {
  const auto pairs = url::parse_form_urlencoded(url.query.value_or(""));
  // With exactly three pairs allowed, one account key and the two flags fill the query, and an
  // additional pair is refused.
  return unsupported_unless(pairs.size() == kStashQueryPairs && count_account_keys(pairs) == 1 &&
                            has_each_flag_once({"softcore", "ladder"}, pairs));
}

Result<> check_market_query(const url::Url& url) {
  // The search rule's refusal is dropped; a query that fits neither rule gets the own-listings
  // refusal.
  if (validate_market_search(url)) return Done{};
  return validate_own_listings(url);
}

Result<> check_no_body(const std::optional<std::string>& body) { return unsupported_unless(!body); }

Result<> check_sign_in_start(const std::optional<std::string>& body) {
  // A missing body is judged like an empty one.
  return unsupported_unless(is_sign_in_start_body(body.value_or("")));
}

Result<> check_listing(const std::optional<std::string>& body) {
  // A missing body gets the general refusal, while one that is present gets whatever the listing
  // rule answers.
  if (!body) return unsupported();
  return validate_listing_body(*body);
}

constexpr QueryRule kNoQuery{check_no_query};
constexpr QueryRule kStashQuery{check_stash_query};
constexpr QueryRule kMarketQuery{check_market_query};

// The limit of 0 stops a body with content, and the check also refuses an empty body that is
// present.
constexpr BodyRule kNoBody{check_no_body, 0};
constexpr BodyRule kSignInStartBody{check_sign_in_start, kMaxBodyBytes};
constexpr BodyRule kListingBody{check_listing, kMaxListingBodyBytes};

constexpr std::string_view kCompanion = build_settings::kCompanionHost;
constexpr std::string_view kApi = build_settings::kApiHost;

// Host, method, path, then the query, body and bearer rules; the first row that fits decides. One
// route a row, its rules column under column, so the formatter leaves the table alone.
// clang-format off
constexpr Route kRoutes[] = {
    {kCompanion, kMethodPost,   {PathShape::kExact,     "/api/auth/oauth/start"}, kNoQuery,     kSignInStartBody, BearerRule::kAbsent},
    {kCompanion, kMethodGet,    {PathShape::kExact,     "/api/auth/oauth/me"},    kNoQuery,     kNoBody,          BearerRule::kAny},
    {kCompanion, kMethodGet,    {PathShape::kSegment,   "/api/auth/oauth/poll/"}, kNoQuery,     kNoBody,          BearerRule::kAny},
    {kApi,       kMethodGet,    {PathShape::kSegment,   "/game/stash/"},          kStashQuery,  kNoBody,          BearerRule::kAny},
    {kApi,       kMethodGet,    {PathShape::kExact,     "/market/listing"},       kMarketQuery, kNoBody,          BearerRule::kUsable},
    {kApi,       kMethodGet,    {PathShape::kListingId, "/market/listing/"},      kNoQuery,     kNoBody,          BearerRule::kUsable},
    {kApi,       kMethodDelete, {PathShape::kListingId, "/market/listing/"},      kNoQuery,     kNoBody,          BearerRule::kUsable},
    {kApi,       kMethodPost,   {PathShape::kExact,     "/market/listing"},       kNoQuery,     kListingBody,     BearerRule::kUsable},
};
// clang-format on

bool is_valid_listing_id(std::string_view id) {
  // The limit counts bytes, not characters: 128 pass and 129 do not.
  return !id.empty() && id.size() <= kMaxListingIdBytes && !has_invalid_code_char(id);
}

// An exact rule compares the whole path; the others need the prefix and judge what follows it. For
// the prefix "/game/stash/", "/game/stash/abc" fits, but "/game/stash/" and "/game/stash/a/b" do
// not.
bool fits(const PathRule& rule, std::string_view path) {
  if (rule.shape == PathShape::kExact) return path == rule.path;
  if (!path.starts_with(rule.path)) return false;
  const std::string_view rest = path.substr(rule.path.size());
  if (rule.shape == PathShape::kListingId) return is_valid_listing_id(rest);
  return !rest.empty() && rest.find('/') == std::string_view::npos;
}

bool obeys(BearerRule rule, const std::optional<std::string>& bearer) {
  switch (rule) {
    case BearerRule::kAbsent: return !bearer;
    // A missing bearer passes as well.
    case BearerRule::kAny: return true;
    case BearerRule::kUsable: return bearer && !is_blank(*bearer);
  }
  // Reached only by a value outside the enumeration, which is refused.
  return false;
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it. A known path with the wrong method gives nullptr, just like an unknown path.
const Route* find_route(std::string_view host, std::string_view method, std::string_view path) {
  for (const Route& route : kRoutes) {
    if (route.host == host && route.method == method && fits(route.path, path)) return &route;
  }
  return nullptr;
}

Result<> route_admits(const Route& route, const HttpRequest& request, const url::Url& url) {
  // The size comes first so that the body check never reads an oversized text. A body of exactly
  // the limit passes: 2048 bytes for a sign-in start, not 2049.
  if (request.body && request.body->size() > route.body.max_bytes) return unsupported();
  if (auto body = route.body.admits(request.body); !body) return body;
  if (!obeys(route.bearer, request.bearer)) return unsupported();
  // Checked last, so a market query's own refusal shows only when body and bearer have passed.
  return route.query.admits(url);
}

}  // namespace orvane::http
