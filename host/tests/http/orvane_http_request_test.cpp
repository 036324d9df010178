/*
 * Runs the request command against a local test server and checks what arrives there, what comes
 * back, and that refused requests never leave. The evidence is of two kinds: answers that echo the
 * request, and a hit counter per path that proves a send or its absence. The cancel tests run the
 * command on a second thread, wait until the server has counted the request, and only then cancel
 * it by id through the shared requests_. That order matters, because a cancel that comes before
 * the start gives a different error text.
 */
#include "modules/commands/orvane_http_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "gateway_fixture.hpp"
#include "json/reader.hpp"
#include "modules/commands/orvane_http_cancel.hpp"

namespace orvane::http::testing {
namespace {

using namespace std::chrono_literals;

// The headers the server saw, lower-cased names, HTTP/2 pseudo-headers left out.
std::map<std::string, std::string> seen_headers(const json::Value& echo) {
  std::map<std::string, std::string> headers;
  for (const json::Value& pair : echo.find("headers")->as_array()) {
    std::string name = pair.as_array()[0].as_string();
    if (name.starts_with(":")) continue;
    // std::tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A name that occurs twice keeps its last value, and the map drops the order in which the
    // server received the headers.
    headers[name] = pair.as_array()[1].as_string();
  }
  return headers;
}

// The key must be present, because the result of find is used without a check.
std::string member(const json::Value& echo, std::string_view key) { return echo.find(key)->as_string(); }

class ManualRequest : public GatewayTest {
 protected:
  // Uses EXPECT rather than ASSERT because the fatal macros return without a value and so compile
  // only in void functions.
  json::Value echo(const HttpRequest& page_request, const LoopbackClients& clients) {
    const NativeResponse answer = response(send(page_request, clients));
    EXPECT_EQ(answer.status, 200);
    json::ParseResult parsed = json::parse(answer.body);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return std::move(parsed.value);
  }

  // Starts a request that the server leaves hanging, and waits until the server has it.
  std::future<ManualResult> start_hanging(const std::string& route, const std::string& id) {
    const std::string path = route + "/" + id;
    // The path and id are captured by value because the task outlives this call. A future from
    // std::async blocks in its destructor until the task ends, so a test has to cancel the request
    // or let it finish before it can return.
    auto pending = std::async(std::launch::async, [this, path, id] { return send(request(path, "GET", {}, {}, id)); });
    // Sleeps at most 100 times 20 ms, about two seconds plus the queries themselves. If the
    // request never arrives, the loop simply ends and the caller's own checks have to fail.
    for (int i = 0; i < 100 && hits(path) == 0; ++i) std::this_thread::sleep_for(20ms);
    return pending;
  }

  int hits(const std::string& path) {
    // One HttpRequests admits a single request at a time, so a count asked through requests_ would
    // be refused while a hanging request runs. A fresh object keeps the query independent of it.
    HttpRequests counter;
    const ManualResult result =
        orvane_http_request(counter, request("/hits" + path), start_, admit_api_host,
                            [&](std::chrono::milliseconds timeout) { return http2_->build(timeout); });
    // std::get throws if the count query itself failed, so a failed query cannot pass for zero
    // hits.
    return std::stoi(std::get<NativeResponse>(result).body);
  }
};

// The whole header map is compared, so a header that the client library adds by default, such as
// User-Agent, would fail the test.
TEST_F(ManualRequest, SendsOverHttp2WithOnlyTheAllowedHeaders) {
  const json::Value seen = echo(request("/echo?a=1"), *http2_);
  EXPECT_EQ(member(seen, "httpVersion"), "2.0");
  EXPECT_EQ(member(seen, "method"), "GET");
  EXPECT_EQ(member(seen, "path"), "/echo?a=1");
  const auto headers = seen_headers(seen);
  EXPECT_EQ(headers, (std::map<std::string, std::string>{{"accept", "*/*"}}));
}

// The raw port answers with the request text it received, so the bytes and the header order are
// compared exactly. Absent and empty differ: a POST with an empty body still gets a Content-Type,
// one without a body gets only Content-Length: 0, and an empty bearer still produces an
// Authorization header.
TEST_F(ManualRequest, BodyAndBearerTurnIntoTheirHeadersOnlyWhenPresent) {
  struct Case {
    const char* method;
    std::optional<std::string> body;
    std::optional<std::string> bearer;
    const char* expected;  // the request as the server received it, after the request line
  };
  const std::string large(1100 * 1024, 'x');  // big enough for libcurl to ask for 100-continue by itself
  const Case cases[] = {
      {"GET", {}, {}, "Host: api.zarn.example\r\nAccept: */*\r\n\r\n"},
      {"POST", "{\"a\":1}", "tok",
       "Host: api.zarn.example\r\nAccept: */*\r\nContent-Type: application/json\r\n"
       "Authorization: Bearer tok\r\nContent-Length: 7\r\n\r\n{\"a\":1}"},
      {"POST", "", "",
       "Host: api.zarn.example\r\nAccept: */*\r\nContent-Type: application/json\r\n"
       "Authorization: Bearer \r\nContent-Length: 0\r\n\r\n"},
      {"POST", {}, {}, "Host: api.zarn.example\r\nAccept: */*\r\nContent-Length: 0\r\n\r\n"},
      {"DELETE",
       {},
       "t\xC3\xA9\tk",
       "Host: api.zarn.example\r\nAccept: */*\r\nAuthorization: Bearer t\xC3\xA9\tk\r\n\r\n"},
  };
  LoopbackClients raw_http1(*server_, server_->raw_port());
  for (const Case& c : cases) {
    const NativeResponse answer = response(send(request("/echo-raw", c.method, c.body, c.bearer), raw_http1));
    EXPECT_EQ(answer.body, std::string(c.method) + " /echo-raw HTTP/1.1\r\n" + c.expected);
  }
  // The body is 1,126,400 bytes. It must arrive whole, directly after the blank line that ends the
  // headers, and without an Expect header before it.
  const NativeResponse answer = response(send(request("/echo-raw", "POST", large), raw_http1));
  EXPECT_EQ(answer.body.find("Expect"), std::string::npos);
  EXPECT_TRUE(answer.body.ends_with("\r\n\r\n" + large));

  // Over HTTP/2 the same values arrive as header fields.
  const json::Value seen = echo(request("/echo", "POST", "{}", "tok"), *http2_);
  EXPECT_EQ(member(seen, "body"), "{}");
  EXPECT_EQ(seen_headers(seen), (std::map<std::string, std::string>{{"accept", "*/*"},
                                                                    {"authorization", "Bearer tok"},
                                                                    {"content-length", "2"},
                                                                    {"content-type", "application/json"}}));
}

// The refusals aimed at /echo/refused share that path, so the single count at the end covers them
// all. Methods are matched exactly: lower case or a leading space is enough for a refusal.
TEST_F(ManualRequest, RefusalsBeforeSendingCarryThePrefixAndSendNothing) {
  // The shipped allow-list is the default rule.
  EXPECT_EQ(error(orvane_http_request(requests_, request("/echo/refused"), start_)),
            "NOT_DISPATCHED:Unsupported manual request");
  for (const char* method : {"post", "Post", "PUT", "PATCH", "HEAD", "OPTIONS", " GET"}) {
    EXPECT_EQ(error(send(request("/echo/refused", method))), "NOT_DISPATCHED:Unsupported manual request") << method;
  }
  for (const char* bearer : {"a\nb", "a\rb", "a\x01", "a\x7f"}) {
    EXPECT_EQ(error(send(request("/echo/refused", "GET", {}, std::string(bearer)))),
              "NOT_DISPATCHED:Manual request failed");
  }
  // The builder reports a failure here instead of a client. Nothing has been sent at that point,
  // so the error still carries the prefix.
  EXPECT_EQ(error(orvane_http_request(
                requests_, request("/echo/refused"), start_, admit_api_host,
                [](std::chrono::milliseconds) { return ClientResult(Failure{"Manual request failed"}); })),
            "NOT_DISPATCHED:Manual request failed");
  EXPECT_EQ(hits("/echo/refused"), 0);
}

TEST_F(ManualRequest, ARequestTheShippedAllowListAdmitsIsSent) {
  const HttpRequest stash = request("/game/stash/acct?account=acct&softcore=true&ladder=false");
  const ManualResult result =
      orvane_http_request(requests_, stash, start_, validate_manual_request,
                          [&](std::chrono::milliseconds timeout) { return http2_->build(timeout); });
  EXPECT_EQ(response(result).status, 404);  // the test server has no stash, but it got the request
  // The path is asked for without its query, since the server counts by path alone.
  EXPECT_EQ(hits("/game/stash/acct"), 1);
}

// A new id and the id of the running request are refused alike, so reusing an id neither replaces
// nor joins the request in flight.
TEST_F(ManualRequest, ARequestWhileAnotherRunsIsRefusedAndTheRunningOneGoesOn) {
  auto hanging = start_hanging("/slow-body", "first");
  EXPECT_EQ(error(send(request("/echo", "GET", {}, {}, "second"))), "NOT_DISPATCHED:Manual request already running");
  EXPECT_EQ(error(send(request("/echo", "GET", {}, {}, "first"))), "NOT_DISPATCHED:Manual request already running");
  // The wait has to time out: a ready future would mean that one of the refused calls had ended
  // the running request.
  EXPECT_EQ(hanging.wait_for(200ms), std::future_status::timeout);
  EXPECT_TRUE(orvane_http_cancel(requests_, "first"));
  EXPECT_EQ(error(hanging.get()), "Request aborted");
  // hanging.get() has returned by now, so the first command is over and its place is free for a
  // new request.
  EXPECT_EQ(response(send(request("/echo", "GET", {}, {}, "third"))).status, 200);
}

// A cancel for an id that is not running is remembered and reported as true. It is used up by the
// first request with that id, so the second one with the same id goes through.
TEST_F(ManualRequest, ACancelBeforeTheStartPreventsTheSend) {
  EXPECT_TRUE(orvane_http_cancel(requests_, "early"));
  EXPECT_EQ(error(send(request("/echo/early", "GET", {}, {}, "early"))), "NOT_DISPATCHED:Request aborted");
  EXPECT_EQ(hits("/echo/early"), 0);
  EXPECT_EQ(response(send(request("/echo/early", "GET", {}, {}, "early"))).status, 200);
}

TEST_F(ManualRequest, ACancelWhileWaitingEndsTheCallWithinASecond) {
  for (const char* path : {"/slow-head", "/slow-body"}) {
    // For /slow-head the id is "cancel/slow-head" and the requested path
    // "/slow-head/cancel/slow-head", which gives each round its own hit counter.
    const std::string id = std::string("cancel") + path;
    auto hanging = start_hanging(path, id);
    const auto cancelled_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(orvane_http_cancel(requests_, id));
    ASSERT_EQ(hanging.wait_for(1s), std::future_status::ready) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 1s);
    EXPECT_EQ(error(hanging.get()), "Request aborted") << path;
  }
}

// The command and the request task it starts both live on the runtime that is being destroyed, so
// the destructor has to bring both to an end within the second.
TEST_F(ManualRequest, StoppingTheRunTimeEndsARequestInFlightAtOnce) {
  auto runtime = std::make_unique<framework::AsyncRuntime>(kTestWorkers, 1);
  const RequestTaskStarter start = start_on(*runtime);
  auto command = runtime->spawn([&](std::stop_token) {
    return orvane_http_request(requests_, request("/slow-body/exit"), start, admit_api_host,
                               [&](std::chrono::milliseconds timeout) { return http2_->build(timeout); });
  });
  // Stopping earlier could catch the request before it is sent, while the error expected below has
  // no NOT_DISPATCHED prefix.
  for (int i = 0; i < 100 && hits("/slow-body/exit") == 0; ++i) std::this_thread::sleep_for(20ms);
  const auto stopping = std::chrono::steady_clock::now();
  runtime.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
  // The join comes after the runtime is gone, so the task's result must stay readable without it.
  const auto answer = command.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(error(*answer), "Request aborted");
}

TEST_F(ManualRequest, ResponseBodiesComeBackUnchanged) {
  const std::string text = "quote \" backslash \\ line\nbreak \xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBB\xBF";
  std::string encoded;
  // With a signed char, 0xC3 would be widened to FFFFFFC3 and cut by snprintf to "%FF". As
  // unsigned char it gives "%C3".
  for (const unsigned char c : text) {
    // Room for the percent sign, two hex digits and the terminating zero, as in "%0A" for the line
    // break.
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", c);
    encoded += escape;
  }
  const NativeResponse answer = response(send(request("/text?value=" + encoded)));
  EXPECT_EQ(answer.body, text);
  // The body must also survive being written as JSON and parsed again.
  EXPECT_EQ(member(json::parse(serialize_native_response(answer)).value, "body"), text);
}

}  // namespace
}  // namespace orvane::http::testing
