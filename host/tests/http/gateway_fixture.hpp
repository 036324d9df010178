// A fixture that sends page requests through the request command to the local test servers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "https_test_server.hpp"
#include "modules/commands/orvane_http_request.hpp"
#include "test_transport.hpp"

namespace orvane::http::testing {

inline constexpr std::size_t kTestWorkers = 4;

// One server is shared by the whole suite, while the runtime, the clients and the request registry
// are new for each test, so a slot left filled by one test cannot refuse requests in the next.
class GatewayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<TestHttpsServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    http2_ = std::make_unique<LoopbackClients>(*server_, server_->http2_port());
    raw_ = std::make_unique<LoopbackClients>(*server_, server_->raw_port());
  }

  static HttpRequest request(const std::string& path, const std::string& method = "GET",
                             std::optional<std::string> body = std::nullopt,
                             std::optional<std::string> bearer = std::nullopt, const std::string& id = "req-1") {
    return HttpRequest{id, api_url(path), method, std::move(body), std::move(bearer)};
  }

  // Runs the command with the given clients. The command gets a callable that builds its client,
  // so the time-out it chooses still reaches build, which then redirects the connection to the
  // local server.
  ManualResult send(const HttpRequest& page_request, const LoopbackClients& clients) {
    return orvane_http_request(requests_, page_request, start_, admit_api_host,
                               [&](std::chrono::milliseconds timeout) { return clients.build(timeout); });
  }
  ManualResult send(const HttpRequest& page_request) { return send(page_request, *http2_); }
  ManualResult send_raw(const std::string& path) { return send(request(path), *raw_); }

  // A result of the wrong kind is recorded as a test failure and answered with an empty response,
  // so the test goes on to its other checks instead of ending in an exception from the variant.
  static NativeResponse response(const ManualResult& result) {
    if (!result) {
      ADD_FAILURE() << "expected a response, got " << result.error();
      return {};
    }
    return std::get<NativeResponse>(result);
  }
  static std::string error(const ManualResult& result) {
    if (std::holds_alternative<NativeResponse>(result)) {
      ADD_FAILURE() << "expected an error, got status " << std::get<NativeResponse>(result).status;
      return {};
    }
    return result.error();
  }

  inline static std::unique_ptr<TestHttpsServer> server_;
  // Must stay above start_, whose initializer uses it: members are initialized in the order of
  // declaration.
  framework::AsyncRuntime runtime_{kTestWorkers, 1};
  RequestTaskStarter start_ = start_on(runtime_);
  std::unique_ptr<LoopbackClients> http2_;
  std::unique_ptr<LoopbackClients> raw_;
  HttpRequests requests_;
};

}  // namespace orvane::http::testing
