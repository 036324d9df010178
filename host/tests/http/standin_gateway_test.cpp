// The request command with the shipped allow-list against the local stand-in of Zarn's services.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "../http_rules/listing_body_samples.hpp"
#include "https_test_server.hpp"
#include "modules/commands/orvane_http_request.hpp"
#include "standin_server.hpp"
#include "test_transport.hpp"

namespace orvane::http::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kWorkers = 2;

class Standin : public ::testing::Test {
 protected:
  ManualResult send(const std::string& path, const std::string& method = "GET",
                    std::optional<std::string> body = std::nullopt) {
    // The counter gives each request its own id: "req-1", "req-2" and so on.
    const HttpRequest request{"req-" + std::to_string(++sent_), api_url(path), method, std::move(body), token_};
    return orvane_http_request(requests_, request, start_, validate_manual_request,
                               [&](std::chrono::milliseconds timeout) { return clients_.build(timeout); });
  }
  ManualResult create() { return send("/market/listing", "POST", sample_listing().dump()); }
  // The user's open listings of the sample item.
  ManualResult lookup() {
    // The owner comes from the sample listing that create() posts. The other filters are written
    // out and have to match that sample as well, or listed() would not find it.
    const std::string owner = sample_listing()["user_id"];
    return send("/market/listing?type=item&$limit=10&$skip=0&$sort[bumped_at]=-1&user_id=" + owner +
                "&is_hardcore=false&is_ladder=true&accepted_offer_id=&item.hash[$in][0]=3f2a9c0d");
  }
  // Returns the total the server reports, or -1 when the lookup fails or its status is not 200, so
  // a failure cannot pass for an empty market.
  int listed() {
    const ManualResult result = lookup();
    const auto* response = std::get_if<NativeResponse>(&result);
    if (response == nullptr || response->status != 200) return -1;
    return nlohmann::json::parse(response->body)["total"].get<int>();
  }
  // Scripts a fault for one route. It hits the next request on that route and is then used up,
  // unless "times" asks for more.
  void fault(const nlohmann::json& fault) { server_.control("POST", "/fault", fault); }

  // The order of these members matters, because they are initialised from top to bottom: clients_
  // and token_ need the running server, and start_ needs runtime_. Destruction runs the other way,
  // so the server goes after everything that uses it.
  StandinServer server_;
  LoopbackClients clients_{server_.ca_file(), server_.port()};
  std::optional<std::string> token_ = server_.control("POST", "/token")["token"].get<std::string>();
  framework::AsyncRuntime runtime_{kWorkers, 1};
  RequestTaskStarter start_ = start_on(runtime_);
  HttpRequests requests_;
  int sent_ = 0;
};

// Both writes succeed with 201, so the answers alone do not reveal the repetition. The server's
// record does: one entry for the route "create" with count 2.
TEST_F(Standin, CreatedListingsAreFoundAndTheRecordCatchesADuplicateWrite) {
  EXPECT_EQ(listed(), 0);
  EXPECT_EQ(std::get<NativeResponse>(create()).status, 201);
  EXPECT_EQ(listed(), 1);
  EXPECT_EQ(server_.control("GET", "/duplicates"), nlohmann::json::array());
  EXPECT_EQ(std::get<NativeResponse>(create()).status, 201);
  const nlohmann::json duplicates = server_.control("GET", "/duplicates");
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0]["route"], "create");
  EXPECT_EQ(duplicates[0]["count"], 2);
}

TEST_F(Standin, NoHeaderBeyondTheAllowedOnesLeavesTheHost) {
  ASSERT_TRUE(std::holds_alternative<NativeResponse>(create()));
  ASSERT_TRUE(std::holds_alternative<NativeResponse>(
      send("/game/stash/BrannocMain?account=BrannocMain&softcore=true&ladder=true")));
  // Lower-case names, because the recorded ones are lower-cased before the lookup.
  const std::set<std::string> allowed{"host", "accept", "authorization", "content-type", "content-length"};
  const nlohmann::json record = server_.control("GET", "/record");
  // Exactly the two requests above: the control calls, such as the one that fetched the token, do
  // not appear in the record.
  ASSERT_EQ(record.size(), 2u);
  for (const auto& entry : record) {
    for (const auto& header : entry["headers"]) {
      std::string name = header[0];
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(allowed.contains(name)) << name << " on " << entry["route"];
    }
  }
  // The index counts from zero: Host, Accept and Content-Type come first in a request with a body,
  // and Authorization is the fourth header.
  EXPECT_EQ(record[0]["headers"][3], nlohmann::json::array({"Authorization", "Bearer " + *token_}));
}

// The faults are set up together but wait separately for their routes, so the order of the
// requests below need not follow the order of the scripts.
TEST_F(Standin, ScriptedFaultsReachThePageAsTheHostReportsThem) {
  fault({{"route", "stash"}, {"status", 429}, {"retryAfter", "7"}});
  fault({{"route", "read"}, {"status", 401}});
  fault({{"route", "lookup"}, {"status", 503}, {"times", 2}});
  const auto stash =
      std::get<NativeResponse>(send("/game/stash/BrannocMain?account=BrannocMain&softcore=true&ladder=true"));
  EXPECT_EQ(stash.status, 429);
  EXPECT_EQ(stash.retry_after, "7");
  EXPECT_EQ(stash.body, "");
  EXPECT_EQ(std::get<NativeResponse>(send("/market/listing/66aa00000000000000000001")).status, 401);
  EXPECT_EQ(std::get<NativeResponse>(lookup()).status, 503);
  EXPECT_EQ(std::get<NativeResponse>(lookup()).status, 503);
  // The third lookup is past the two scripted failures and gets a real answer. The total is 0
  // because this test creates no listing.
  EXPECT_EQ(listed(), 0);
  EXPECT_EQ(std::get<NativeResponse>(send("/market/listing/66aa00000000000000000001")).status, 200);

  fault({{"route", "lookup"}, {"oversize", true}});
  EXPECT_EQ(lookup().error(), "Response too large");
}

// Both resets produce the same error text, though the first leaves no listing and the second
// leaves one. Only a lookup afterwards can tell them apart, so the error alone does not show
// whether repeating the write would duplicate it.
TEST_F(Standin, AConnectionResetLeavesTheWriteDoneOrNotAndTheHostCannotTell) {
  fault({{"route", "create"}, {"reset", "before"}});
  EXPECT_EQ(create().error(), "Manual request failed");
  EXPECT_EQ(listed(), 0);
  fault({{"route", "create"}, {"reset", "after"}});
  EXPECT_EQ(create().error(), "Manual request failed");
  EXPECT_EQ(listed(), 1);
}

TEST_F(Standin, ASlowBodyEndsAtTheClientTimeOut) {
  // The time-out must be set before the request, since the client is built from it inside send().
  clients_.set_timeout(1s);
  fault({{"route", "read"}, {"slowBody", true}});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(send("/market/listing/66aa00000000000000000001").error(), "Manual request failed");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace orvane::http::testing
