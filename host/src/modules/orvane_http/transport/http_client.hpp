// The HTTPS client of one page request and the outgoing request built for it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "modules/orvane_http/rules/http_request.hpp"
#include "modules/orvane_http/transport/curl_handles.hpp"
#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

inline constexpr std::chrono::milliseconds kManualRequestTimeout{30'000};
inline constexpr std::chrono::milliseconds kMaxConnectTimeout{15'000};

// A fresh client for one request: no cookies, no redirects, no retries, no connection reuse, no
// content decoding; the system's proxy variables and CA bundle, HTTP/2 or HTTP/1.1 by ALPN.
class HttpClient {
 public:
  explicit HttpClient(CurlEasy handle) : handle_(std::move(handle)) {}

  CURL* native_handle() const { return handle_.get(); }

 private:
  CurlEasy handle_;
};

using ClientResult = Result<HttpClient>;

// The connect time-out is the lesser of the total time-out and 15 seconds.
std::chrono::milliseconds connect_timeout_for(std::chrono::milliseconds total_timeout);

ClientResult build_manual_client(std::chrono::milliseconds total_timeout);

// What the client sends is set on the client's handle by build_manual_request (libcurl copies the
// URL and the body); this owns the header list that the handle points at, so it must live until the
// send has ended.
struct OutgoingRequest {
  CurlSlist headers;
};

using OutgoingRequestResult = Result<OutgoingRequest>;

// Refuses a method other than exactly GET, POST or DELETE, and a bearer that a header value cannot carry.
OutgoingRequestResult build_manual_request(HttpClient& client, const HttpRequest& request, const url::Url& url);

// A header value may hold a tab and any byte from 0x20 up except 0x7F; anything else could end the line.
bool is_valid_header_value(std::string_view value);

}  // namespace orvane::http
