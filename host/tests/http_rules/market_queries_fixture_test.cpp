// The shared fixture of market query texts that the page builds: the gateway admits every one, each
// by the rule of its own kind only.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "market_query_test_support.hpp"
#include "modules/orvane_http/rules/market_search.hpp"
#include "modules/orvane_http/rules/own_listings_query.hpp"
#include "url_test_support.hpp"

namespace orvane::http {
namespace {

// Reads ready-made queries from a JSON fixture and sends each one through the whole request check,
// then through the two listing rules directly. The helper turns a bare query into the parsed URL
// that those rules take, while the request check builds its own URL from the same text.
url::Url listing_url(const std::string& query) {
  return *url::parse_url(std::string("https://") + build_settings::kApiHost + "/market/listing?" + query);
}

TEST(MarketQueriesFixture, EveryQueryThePageBuildsIsAdmitted) {
  std::ifstream file(testing::repo_root() / "fixtures" / "market-queries.json");
  ASSERT_TRUE(file) << "fixtures/market-queries.json is missing";
  const auto fixture = nlohmann::json::parse(file);
  // An empty list would let its loop pass without checking a single query, so both lists must hold
  // something first.
  ASSERT_FALSE(fixture["marketSearches"].empty());
  ASSERT_FALSE(fixture["ownListingsLookups"].empty());
  for (const auto& search : fixture["marketSearches"]) {
    SCOPED_TRACE(search["label"].get<std::string>());
    const std::string query = search["query"];
    EXPECT_EQ(testing::market_query_outcome(query), testing::kAccepted);
    EXPECT_TRUE(validate_market_search(listing_url(query)));
    // The request check alone can't tell which rule let a query in, so the other rule must refuse
    // it.
    EXPECT_FALSE(validate_own_listings(listing_url(query)));
  }
  for (const auto& lookup : fixture["ownListingsLookups"]) {
    SCOPED_TRACE(lookup["label"].get<std::string>());
    const std::string query = lookup["query"];
    EXPECT_EQ(testing::market_query_outcome(query), testing::kAccepted);
    EXPECT_TRUE(validate_own_listings(listing_url(query)));
    EXPECT_FALSE(validate_market_search(listing_url(query)));
  }
}

}  // namespace
}  // namespace orvane::http
