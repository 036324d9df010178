// The modifier filters that the page can put into a market search, as the page writes them to the
// shared fixture: the gateway admits every one on the search it belongs to.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "market_query_test_support.hpp"
#include "url_test_support.hpp"

namespace orvane::http {
namespace {

nlohmann::json read_fixture() {
  std::ifstream file(testing::repo_root() / "fixtures" / "affix-filter-queries.json");
  EXPECT_TRUE(file) << "fixtures/affix-filter-queries.json is missing";
  return file ? nlohmann::json::parse(file) : nlohmann::json::object();
}

void expect_all_admitted(const nlohmann::json& fixture, const char* base_key, const char* filters_key) {
  const std::string base = fixture.value(base_key, std::string());
  ASSERT_FALSE(base.empty()) << base_key;
  ASSERT_TRUE(fixture.contains(filters_key) && !fixture[filters_key].empty()) << filters_key;
  for (const auto& filters : fixture[filters_key]) {
    const std::string query = base + "&" + filters.get<std::string>();
    EXPECT_EQ(testing::market_query_outcome(query), testing::kAccepted) << query;
  }
}

TEST(AffixFilterQueriesFixture, EveryFilterOfARareSearchIsAdmitted) {
  expect_all_admitted(read_fixture(), "rareBaseQuery", "rareFilterQueries");
}

TEST(AffixFilterQueriesFixture, EverySkillTabOfAMagicGrandCharmIsAdmitted) {
  expect_all_admitted(read_fixture(), "grandCharmBaseQuery", "grandCharmFilterQueries");
}

}  // namespace
}  // namespace orvane::http
