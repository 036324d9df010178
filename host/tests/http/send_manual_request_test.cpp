/*
 * Checks how one exchange with a server ends up as either a NativeResponse or an error text. The
 * cases cover status, Retry-After, body size and encoding, then broken connections, time-outs, the
 * proxy and cookies. send() goes to the regular test server and send_raw() to the raw one, which
 * supplies the malformed or unusual answers. response() and error() then pick the side of the
 * result that a test expects.
 */
#include "modules/orvane_http/transport/send_manual_request.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "gateway_fixture.hpp"

namespace orvane::http::testing {
namespace {

using namespace std::chrono_literals;
using RequestTask = GatewayTest;

// Redirect statuses come back as they are. An empty retry value stays an empty string, while a
// missing one is nullopt.
TEST_F(RequestTask, StatusesOutsideSuccessComeBackWithoutTheirBody) {
  struct Case {
    const char* path;
    std::uint16_t status;
    std::optional<std::string> retry_after;
  };
  for (const Case& c : {Case{"/status/404?retry=120", 404, "120"}, Case{"/status/500", 500, std::nullopt},
                        Case{"/status/301", 301, std::nullopt}, Case{"/status/302?retry=", 302, ""},
                        Case{"/status/204", 204, std::nullopt}}) {
    const NativeResponse answer = response(send(request(c.path)));
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.body, "") << c.path;
    EXPECT_EQ(answer.retry_after, c.retry_after) << c.path;
  }
}

// A tab inside the value is accepted and an empty value is kept. When the first of several fields
// is unusable the result is nullopt; the search does not go on to a later field.
TEST_F(RequestTask, RetryAfterIsTakenFromTheFirstFieldOfTheFinalHeadWhenPrintable) {
  struct Case {
    const char* path;
    std::uint16_t status;
    std::optional<std::string> retry_after;
  };
  for (const Case& c : {Case{"/retry-after-tab", 200, "1\t2"}, Case{"/retry-after-empty", 200, ""},
                        Case{"/retry-after-del", 503, std::nullopt}, Case{"/retry-after-high", 503, std::nullopt},
                        Case{"/retry-after-two", 429, "7"}, Case{"/retry-after-first-bad", 429, std::nullopt},
                        Case{"/interim", 200, std::nullopt}, Case{"/chunked-trailer", 200, std::nullopt}}) {
    const NativeResponse answer = response(send_raw(c.path));
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.retry_after, c.retry_after) << c.path;
  }
  // Trailer fields after the body must neither supply a Retry-After nor leak into the body text.
  EXPECT_EQ(response(send_raw("/chunked-trailer")).body, "payload");
  EXPECT_EQ(response(send(request("/trailers"))).body, "payload");
}

// The limit is inclusive, and it must hold whether or not the server declares the length in
// advance.
TEST_F(RequestTask, ASuccessBodyOfExactlyTheLimitIsKept) {
  const std::string limit = std::to_string(kMaxResponseBytes);
  EXPECT_EQ(response(send(request("/bytes/" + limit + "?declared=yes"))).body.size(), kMaxResponseBytes);
  EXPECT_EQ(response(send(request("/bytes/" + limit + "?declared=no"))).body.size(), kMaxResponseBytes);
  EXPECT_EQ(response(send(request("/bytes/0"))).body, "");
}

TEST_F(RequestTask, ASuccessBodyOverTheLimitIsRefused) {
  // One byte over is enough. Without a declared length the excess can only be noticed while the
  // body is being read.
  const std::string over = std::to_string(kMaxResponseBytes + 1);
  EXPECT_EQ(error(send(request("/bytes/" + over + "?declared=yes"))), "Response too large");
  EXPECT_EQ(error(send(request("/bytes/" + over + "?declared=no"))), "Response too large");
  // A declared length over the limit is refused before reading, but only for a success status.
  EXPECT_EQ(error(send_raw("/declared-too-large")), "Response too large");
  // A 404 loses its body anyway, so the declared size does not matter and the status and
  // Retry-After still reach the caller.
  const NativeResponse not_found = response(send_raw("/declared-too-large-404"));
  EXPECT_EQ(not_found.status, 404);
  EXPECT_EQ(not_found.body, "");
  EXPECT_EQ(not_found.retry_after, "5");
}

// The encoding is checked only where the body is kept: the 500 answer comes through with its
// status.
TEST_F(RequestTask, ASuccessBodyMustBeUtf8) {
  EXPECT_EQ(error(send_raw("/bad-utf8")), "Invalid response encoding");
  EXPECT_EQ(response(send_raw("/bad-utf8-500")).status, 500);
}

TEST_F(RequestTask, BrokenExchangesFailOnceWithoutRetry) {
  EXPECT_EQ(error(send(request("/close"))), "Manual request failed");
  // The server counted a single request for /close, so the client did not quietly send it again
  // after the connection broke.
  EXPECT_EQ(response(send(request("/hits/close"))).body, "1");
  EXPECT_EQ(error(send_raw("/reset-mid-body")), "Manual request failed");
  EXPECT_EQ(error(send_raw("/lost-mid-body")), "Manual request failed");
  EXPECT_EQ(response(send_raw("/retry-after-two")).status, 429);  // the raw server is still there
  // A refused connection to port 1 gives the same text as a broken exchange. It has no
  // NOT_DISPATCHED prefix, because the client had already been built and the attempt begun.
  LoopbackClients nobody_listens(*server_, 1);
  EXPECT_EQ(error(send(request("/echo"), nobody_listens)), "Manual request failed");
}

// The limit of one second covers the wait for the head as well as a body that stalls. The 5 s
// bound leaves slack for a busy machine.
TEST_F(RequestTask, TheTotalTimeOutEndsASlowAnswer) {
  http2_->set_timeout(1s);
  for (const char* path : {"/slow-head", "/slow-body"}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(error(send(request(path))), "Manual request failed") << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << path;
  }
}

// The client follows the proxy variables of the environment: the request reaches the server only
// through the local proxy, which tunnels the configured API host alone.
TEST_F(RequestTask, TheSystemProxySettingsAreFollowed) {
  // Only https_proxy may decide the route: an inherited no_proxy entry could bypass the proxy, and
  // the other names could select a different one.
  for (const char* name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"}) unsetenv(name);
  setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(server_->proxy_port())).c_str(), 1);
  const std::string ca_file = server_->ca_file();
  // Takes the client from build_manual_client, as the test is about its own proxy behaviour, and
  // adds only the CA file needed to accept the test server's certificate.
  const auto through_proxy = [&](std::chrono::milliseconds timeout) {
    ClientResult client = build_manual_client(timeout);
    curl_easy_setopt(std::get<HttpClient>(client).native_handle(), CURLOPT_CAINFO, ca_file.c_str());
    return client;
  };
  const ManualResult result = orvane_http_request(requests_, request("/echo"), start_, admit_api_host, through_proxy);
  // The environment belongs to the whole process, so the variable is removed before the result is
  // checked; later tests would otherwise go through this proxy too.
  unsetenv("https_proxy");
  EXPECT_EQ(response(result).status, 200);
}

TEST_F(RequestTask, CookiesAreNeitherKeptNorSent) {
  EXPECT_EQ(response(send(request("/cookie"))).status, 200);
  // Leaving out the first letter makes the search match both "Cookie" and "cookie" in the echoed
  // headers.
  EXPECT_EQ(response(send(request("/echo"))).body.find("ookie"), std::string::npos);
}

}  // namespace
}  // namespace orvane::http::testing
