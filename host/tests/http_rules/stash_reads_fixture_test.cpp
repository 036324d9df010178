// The shared stash reads that the page builds, as the shared fixture holds them: the gateway admits
// every one as the GET it is sent as, with the user's bearer.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "build_settings.hpp"
#include "modules/orvane_http/rules/validate_manual_request.hpp"
#include "url_test_support.hpp"

namespace orvane::http {
namespace {

TEST(StashReadsFixture, EveryReadThePageBuildsIsAdmitted) {
  std::ifstream file(testing::repo_root() / "fixtures" / "stash-reads.json");
  ASSERT_TRUE(file) << "fixtures/stash-reads.json is missing";
  const auto fixture = nlohmann::json::parse(file);
  ASSERT_FALSE(fixture["stashReads"].empty());
  for (const auto& read : fixture["stashReads"]) {
    SCOPED_TRACE(read["label"].get<std::string>());
    const std::string url = std::string("https://") + build_settings::kApiHost + read["path"].get<std::string>();
    const auto result = validate_manual_request(HttpRequest{"req-1", url, "GET", std::nullopt, "token"});
    ASSERT_TRUE(std::holds_alternative<url::Url>(result)) << result.error();
  }
}

}  // namespace
}  // namespace orvane::http
