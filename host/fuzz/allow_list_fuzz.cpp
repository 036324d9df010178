// Runs the allow-list on structured request records, so that mutations reach every route's query
// and body rules and not only the URL parser. An input is: one byte choosing the route, one byte
// of flags that bend the route's method, bearer and body, then the URL's tail up to the first line
// feed and the body after it. The seeds in seeds/allow_list are valid requests of each route.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"

namespace {

using orvane::http::HttpRequest;
using orvane::url::Url;

const std::string kApi = std::string("https://") + orvane::build_settings::kApiHost;
const std::string kCompanion = std::string("https://") + orvane::build_settings::kCompanionHost;

struct Route {
  std::string url_prefix;
  const char* method;
  bool bearer;
  bool body;
};

// The eight routes the allow-list admits; the URL's tail follows the prefix.
const std::array<Route, 8> kRoutes = {{
    {kApi + "/game/stash/", "GET", false, false},
    {kApi + "/market/listing", "GET", true, false},
    {kApi + "/market/listing/", "GET", true, false},
    {kApi + "/market/listing/", "DELETE", true, false},
    {kApi + "/market/listing", "POST", true, true},
    {kCompanion + "/api/auth/oauth/start", "POST", false, true},
    {kCompanion + "/api/auth/oauth/me", "GET", true, false},
    {kCompanion + "/api/auth/oauth/poll/", "GET", false, false},
}};

constexpr std::array<const char*, 5> kOtherMethods = {"POST", "GET", "DELETE", "get", "PUT"};

enum Flag : std::uint8_t {
  kOtherMethod = 1,  // a method the route does not take
  kFlipBearer = 2,   // a bearer where the route takes none, none where it takes one
  kFlipBody = 4,     // a body where the route takes none, none where it takes one
  kBlankBearer = 8,  // the bearer, when there is one, is blanks only
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Route& route = kRoutes[data[0] % kRoutes.size()];
  const std::uint8_t flags = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto line_end = rest.find('\n');
  const std::string_view tail = rest.substr(0, line_end);
  const std::string_view body = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);

  HttpRequest request;
  request.id = "req-1";
  request.method =
      (flags & kOtherMethod) ? kOtherMethods[data[0] / kRoutes.size() % kOtherMethods.size()] : route.method;
  request.url = route.url_prefix + std::string(tail);
  if (route.bearer != ((flags & kFlipBearer) != 0)) request.bearer = (flags & kBlankBearer) ? " \t" : "token";
  if (route.body != ((flags & kFlipBody) != 0)) request.body = std::string(body);

  const auto result = orvane::http::validate_manual_request(request);
  if (const auto* url = std::get_if<Url>(&result)) {
    // An admitted URL goes to one of the two hosts and reads back as itself.
    if (url->host != orvane::build_settings::kApiHost && url->host != orvane::build_settings::kCompanionHost) {
      std::abort();
    }
    const auto again = orvane::url::parse_url(url->href());
    if (!again || again->href() != url->href()) std::abort();
  } else {
    const auto& text = result.error();
    if (text != orvane::http::kUnsupportedManualRequest && text != orvane::http::kInvalidMarketQuery) std::abort();
  }
  return 0;
}
