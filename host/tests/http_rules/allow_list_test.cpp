// The allow-list: the eight routes it admits and the refusals around them, in the order of checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "build_settings.hpp"
#include "listing_body_samples.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"

namespace orvane::http {
namespace {

using std::nullopt;

// Feeds whole requests to validate_manual_request and checks which come back as a parsed URL and
// which as a refusal text. The constants below are accepted building blocks, and the cases bend
// one or two things about them, so a refusal can be traced to the bent part. The first test covers
// admitted requests, the second pairs each refusal with its exact text, and the third sits on the
// size bounds. Two texts are told apart: the general one, and one for a market search whose query
// alone is at fault, which is how the order of checks becomes visible.
const std::string kApi = std::string("https://") + build_settings::kApiHost;
const std::string kCompanion = std::string("https://") + build_settings::kCompanionHost;
// The seven scopes that the sign-in start must list, in any order. One case below reuses this text
// through substr(10): the ten characters {"scopes": are cut off and the array with its closing
// brace stays, so a second "scopes" member can be put in front of a valid list. Changing the
// spacing or the key here would break that cut.
const std::string kScopes =
    R"({"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create","listing:delete"]})";
// Holds exactly the three pairs a stash read needs, so adding "&x=1" makes the refused fourth
// pair, and adding "#" makes a URL with an empty fragment.
const std::string kStash = kApi + "/game/stash/zarnplayer?account=zarnplayer&softcore=true&ladder=false";
// Dollar signs and brackets are percent-encoded, as in %24limit for $limit. The size cases pad
// this search to a chosen length, computing the padding from its size, so it can grow without
// touching them as long as it stays well below 8192 bytes.
const std::string kSearch =
    kApi +
    "/market/listing?type=item&%24limit=50&%24skip=0&accepted_offer_id=&%24sort%5Bbumped_at%5D=-1"
    "&is_hardcore=false&is_ladder=false&item.quality.name=Rare&item.base_code=rin";
const std::string kListing = kApi + "/market/listing";

// Leaving out the body or bearer means there is none, while an empty string means one is present
// but empty. The rules tell these apart: an identity request with body "" is refused, and so is a
// sign-in start with bearer "". The id is fixed because only the id cases care about it, and those
// build HttpRequest directly.
HttpRequest request(std::string method, std::string url, std::optional<std::string> body = nullopt,
                    std::optional<std::string> bearer = nullopt) {
  return HttpRequest{"req-1", std::move(url), std::move(method), std::move(body), std::move(bearer)};
}

// The compact text of the sample listing, small enough for the cases to append white space up to a
// size bound.
std::string listing_body() { return testing::sample_listing().dump(); }

std::string outcome(const ValidationResult& result) {
  if (const auto* url = std::get_if<url::Url>(&result)) return "accepted " + url->href();
  return result.error();
}

// The label goes into the failure trace, since rows of a table have no names of their own.
struct Case {
  const char* label;
  HttpRequest request;
};

// The rows also vary what must not matter: scope order, pair order, percent escapes in names and
// values, an empty account, a bearer on a poll. For instance %6Cadder decodes to ladder and tru%65
// to true, so pairs are judged decoded. The 128-byte ids are the longest admitted, as the refusals
// use 129.
TEST(AllowList, AdmitsTheEightRoutesAndHandsBackTheParsedUrl) {
  const Case cases[] = {
      {"sign-in start", request("POST", kCompanion + "/api/auth/oauth/start", kScopes)},
      {"sign-in start, scopes in reverse order",
       request(
           "POST", kCompanion + "/api/auth/oauth/start",
           R"({ "scopes": ["listing:delete","listing:create","listing:read","stash:read","account:read","profile","openid"] })")},
      {"sign-in poll", request("GET", kCompanion + "/api/auth/oauth/poll/abc%2Fdef")},
      {"sign-in poll with a bearer", request("GET", kCompanion + "/api/auth/oauth/poll/abc", nullopt, "t")},
      {"sign-in identity", request("GET", kCompanion + "/api/auth/oauth/me", nullopt, "token")},
      {"stash read", request("GET", kStash)},
      {"stash read, pairs in another order, empty account, encoded names",
       request("GET", kApi + "/game/stash/x?%6Cadder=true&account=&softcore=tru%65", nullopt, "token")},
      {"market search", request("GET", kSearch, nullopt, "token")},
      {"listing read", request("GET", kListing + "/" + std::string(128, 'a'), nullopt, "token")},
      {"listing withdrawal", request("DELETE", kListing + "/66_50-f0", nullopt, "token")},
      {"listing creation", request("POST", kListing, listing_body(), "token")},
      {"id of 128 bytes", HttpRequest{std::string(128, 'i'), kStash, "GET", nullopt, nullopt}},
      {"host and scheme in capitals, explicit port 443",
       request("GET", "HTTPS://" + std::string(build_settings::kApiHost) +
                          ":443/game/stash/x?account=a&softcore=false&ladder=true")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = validate_manual_request(c.request);
    // std::get below throws on a refusal, so this has to be an ASSERT: it ends the test with the
    // refusal text in the message.
    ASSERT_TRUE(std::holds_alternative<url::Url>(result)) << outcome(result);
    // The URL handed back must carry a lower-case host, even if the request spelled the scheme in
    // capitals.
    EXPECT_EQ(std::get<url::Url>(result).host.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
  }
  // Index 12 is the last row, the one with HTTPS and port 443. A row added before it shifts the
  // index, so new rows belong after it or the number must move too.
  const auto stash = std::get<url::Url>(validate_manual_request(cases[12].request));
  // The normal form has the scheme in lower case and drops :443, the default port of https; path
  // and query stay as written.
  EXPECT_EQ(stash.href(), kApi + "/game/stash/x?account=a&softcore=false&ladder=true");
}

// Where a request breaks two rules, the expected text shows which check ran first. The listing
// path with "?x=1" and no bearer gives the general text, because the bearer is looked at before
// the query; with a bearer and nothing else wrong, the same query gives the market text.
// Reordering the checks in the validator would change these answers.
TEST(AllowList, RefusesWithTheTextOfTheFirstFailingCheck) {
  const std::string unsupported = kUnsupportedManualRequest;
  const std::string invalid_query = kInvalidMarketQuery;
  const std::string api_host = build_settings::kApiHost;
  // One byte more than 2048.
  const std::string big_body(2049, ' ');
  // Like Case, with the exact text that the refusal must carry.
  struct Refusal {
    const char* label;
    HttpRequest request;
    std::string text;
  };
  // Padding is computed so each size lands one past its bound. For the URL, the search plus "&"
  // plus 8192 minus the search's size makes 8193 bytes whatever the search's length. Rows with a
  // blank bearer use white space beyond ASCII too: U+3000 and U+0085 count as blank. A bare "?" is
  // not the same as no query, so a creation sent to "/market/listing?" is refused even with a
  // valid body.
  const Refusal cases[] = {
      // Sizes.
      {"empty id", HttpRequest{"", kStash, "GET", nullopt, nullopt}, unsupported},
      {"id of 129 bytes", HttpRequest{std::string(129, 'i'), kStash, "GET", nullopt, nullopt}, unsupported},
      {"url of 8193 bytes", request("GET", kSearch + "&" + std::string(8192 - kSearch.size(), 'x'), nullopt, "t"),
       unsupported},
      {"bearer of 20001 bytes", request("GET", kCompanion + "/api/auth/oauth/me", nullopt, std::string(20001, 'b')),
       unsupported},
      {"bearer of 10001 two-byte characters",
       request("GET", kCompanion + "/api/auth/oauth/me", nullopt,
               [] {
                 std::string s;
                 // Each unit is one character of two bytes, so the bearer has 10001 characters but
                 // 20002 bytes. It is refused because the bound of 20000 counts bytes.
                 for (int i = 0; i < 10001; ++i) s += "\xC3\xA9";
                 return s;
               }()),
       unsupported},
      // The URL as a whole.
      {"not a URL", request("GET", "api host", nullopt, "t"), unsupported},
      {"http scheme", request("GET", "http://" + api_host + "/game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      {"user name", request("GET", "https://me@" + api_host + "/game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      {"password alone",
       request("GET", "https://:pw@" + api_host + "/game/stash/x?account=a&softcore=true&ladder=true"), unsupported},
      {"port 8443", request("GET", "https://" + api_host + ":8443/game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      {"empty fragment", request("GET", kStash + "#"), unsupported},
      {"fragment on a market search", request("GET", kSearch + "#x", nullopt, "t"), unsupported},
      // Hosts.
      {"another host", request("GET", "https://example.com/game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      {"IP address", request("GET", "https://127.0.0.1/game/stash/x?account=a&softcore=true&ladder=true"), unsupported},
      {"trailing dot", request("GET", "https://" + api_host + "./game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      {"sub-domain", request("GET", "https://x." + api_host + "/game/stash/x?account=a&softcore=true&ladder=true"),
       unsupported},
      // Bodies.
      {"body of 2049 bytes on the sign-in start", request("POST", kCompanion + "/api/auth/oauth/start", big_body),
       unsupported},
      {"listing body of 262145 bytes", request("POST", kListing, std::string(262145, ' '), "t"), unsupported},
      {"creation with a bare ? keeps the small limit",
       request("POST", kListing + "?", listing_body() + std::string(2048, ' '), "t"), unsupported},
      {"creation with a bare ?", request("POST", kListing + "?", listing_body(), "t"), unsupported},
      // Companion host.
      {"bare ? on the identity", request("GET", kCompanion + "/api/auth/oauth/me?"), unsupported},
      {"sign-in start with a bearer", request("POST", kCompanion + "/api/auth/oauth/start", kScopes, ""), unsupported},
      {"sign-in start without a body", request("POST", kCompanion + "/api/auth/oauth/start"), unsupported},
      {"sign-in start, body not JSON", request("POST", kCompanion + "/api/auth/oauth/start", "scopes"), unsupported},
      {"sign-in start, eighth scope",
       request(
           "POST", kCompanion + "/api/auth/oauth/start",
           R"({"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create","listing:delete","x"]})"),
       unsupported},
      {"sign-in start, six scopes",
       request("POST", kCompanion + "/api/auth/oauth/start",
               R"({"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create"]})"),
       unsupported},
      {"sign-in start, a scope twice",
       request(
           "POST", kCompanion + "/api/auth/oauth/start",
           R"({"scopes":["openid","openid","account:read","stash:read","listing:read","listing:create","listing:delete"]})"),
       unsupported},
      {"sign-in start, second key",
       request(
           "POST", kCompanion + "/api/auth/oauth/start",
           R"({"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create","listing:delete"],"x":1})"),
       unsupported},
      {"sign-in start, scopes twice",
       request("POST", kCompanion + "/api/auth/oauth/start", R"({"scopes":[],"scopes":)" + kScopes.substr(10)),
       unsupported},
      {"sign-in start by GET", request("GET", kCompanion + "/api/auth/oauth/start"), unsupported},
      {"poll prefix alone", request("GET", kCompanion + "/api/auth/oauth/poll/"), unsupported},
      {"poll with two segments", request("GET", kCompanion + "/api/auth/oauth/poll/a/b"), unsupported},
      {"identity with a body", request("GET", kCompanion + "/api/auth/oauth/me", ""), unsupported},
      {"identity by POST", request("POST", kCompanion + "/api/auth/oauth/me"), unsupported},
      // Stash read.
      {"stash value in capitals", request("GET", kApi + "/game/stash/x?account=a&softcore=True&ladder=true"),
       unsupported},
      {"stash fourth pair", request("GET", kStash + "&x=1"), unsupported},
      {"stash account twice", request("GET", kApi + "/game/stash/x?account=a&account=b&softcore=true"), unsupported},
      {"stash softcore twice", request("GET", kApi + "/game/stash/x?softcore=true&softcore=false&ladder=true"),
       unsupported},
      {"stash without ladder", request("GET", kApi + "/game/stash/x?account=a&softcore=true&x=true"), unsupported},
      {"stash without query", request("GET", kApi + "/game/stash/x"), unsupported},
      {"stash prefix alone", request("GET", kApi + "/game/stash/?account=a&softcore=true&ladder=true"), unsupported},
      {"stash two segments", request("GET", kApi + "/game/stash/a/b?account=a&softcore=true&ladder=true"), unsupported},
      {"stash dot segment resolves away",
       request("GET", kApi + "/game/stash/%2e%2E?account=a&softcore=true&ladder=true"), unsupported},
      {"stash with a body", request("GET", kStash, ""), unsupported},
      {"stash by POST", request("POST", kStash), unsupported},
      // Market query.
      {"market query without a bearer", request("GET", kSearch), unsupported},
      {"market query with a blank bearer", request("GET", kSearch, nullopt, " \t\xE3\x80\x80"), unsupported},
      {"market query with a body", request("GET", kSearch, "", "t"), unsupported},
      {"bad query and no bearer: the bearer is checked first", request("GET", kListing + "?x=1"), unsupported},
      {"bad query and a body: the body is checked first", request("GET", kListing + "?x=1", "", "t"), unsupported},
      {"bad query and a fragment: the URL is checked first", request("GET", kListing + "?x=1#", nullopt, "t"),
       unsupported},
      {"market query without a query", request("GET", kListing, nullopt, "t"), invalid_query},
      {"market query with an empty query", request("GET", kListing + "?", nullopt, "t"), invalid_query},
      {"market query with a smuggled pair", request("GET", kSearch + "&%24where=1", nullopt, "t"), invalid_query},
      {"market query with encoded slash in path", request("GET", kApi + "/market%2Flisting?type=item", nullopt, "t"),
       unsupported},
      // Listing read and withdrawal.
      {"listing id of 129 bytes", request("GET", kListing + "/" + std::string(129, 'a'), nullopt, "t"), unsupported},
      {"listing id with a dot", request("GET", kListing + "/a.b", nullopt, "t"), unsupported},
      {"listing id with a percent escape", request("GET", kListing + "/a%20b", nullopt, "t"), unsupported},
      {"listing read with a query", request("GET", kListing + "/abc?", nullopt, "t"), unsupported},
      {"listing read with a body", request("GET", kListing + "/abc", "", "t"), unsupported},
      {"listing read without a bearer", request("GET", kListing + "/abc"), unsupported},
      {"listing withdrawal with a blank bearer", request("DELETE", kListing + "/abc", nullopt, "  "), unsupported},
      {"method in lower case", request("delete", kListing + "/abc", nullopt, "t"), unsupported},
      {"listing by PUT", request("PUT", kListing + "/abc", nullopt, "t"), unsupported},
      // Listing creation.
      {"creation without a body", request("POST", kListing, nullopt, "t"), unsupported},
      {"creation without a bearer", request("POST", kListing, listing_body()), unsupported},
      {"creation with a blank bearer", request("POST", kListing, listing_body(), "\xC2\x85"), unsupported},
      {"creation with a refused body", request("POST", kListing, "{}", "t"), unsupported},
      {"creation by method post", request("post", kListing, listing_body(), "t"), unsupported},
      // Anything else.
      {"another API path", request("GET", kApi + "/market/other", nullopt, "t"), unsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // EXPECT instead of ASSERT lets the loop go on, so one run reports each row that fails.
    EXPECT_EQ(outcome(validate_manual_request(c.request)), c.text);
  }
}

// The accepting side of the bounds, where the refusals above stand one past them: 8192 bytes for
// the URL, 20000 for the bearer and 262144 for a listing body.
TEST(AllowList, SizeLimitsSitExactlyAtTheirBounds) {
  // A url of exactly 8192 bytes passes the size step (and then fails as a query, not as a size).
  const std::string url = kSearch + "&x=" + std::string(8192 - kSearch.size() - 3, 'x');
  // "&x=" takes three bytes, hence the 3 taken off the padding. The check guards the arithmetic: a
  // URL one byte longer would get the general text and one byte shorter would no longer test the
  // bound.
  ASSERT_EQ(url.size(), 8192u);
  // The market text proves that the URL got past the size check, since a URL too long gets the
  // general text. The query itself fails because of the added x pair.
  EXPECT_EQ(outcome(validate_manual_request(request("GET", url, nullopt, "t"))), kInvalidMarketQuery);
  // The identity route is used because it takes a bearer and needs no body or query, which leaves
  // the bearer's length as the only thing under test.
  EXPECT_TRUE(std::holds_alternative<url::Url>(
      validate_manual_request(request("GET", kCompanion + "/api/auth/oauth/me", nullopt, std::string(20000, 'b')))));
  // A listing body padded with white space to exactly 262144 bytes is still the same listing.
  std::string body = listing_body();
  // The subtraction is unsigned, so the sample must stay shorter than 262144 bytes; a longer one
  // would wrap to a huge count. White space after the closing brace is allowed in JSON and does
  // not count as trailing text.
  body += std::string(262144 - body.size(), ' ');
  EXPECT_TRUE(std::holds_alternative<url::Url>(validate_manual_request(request("POST", kListing, body, "t"))));
}

}  // namespace
}  // namespace orvane::http
