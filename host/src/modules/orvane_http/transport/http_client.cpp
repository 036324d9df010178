/*
 * Prepares a libcurl handle in two stages without sending anything. build_manual_client sets what
 * does not depend on the request, such as protocol and time-outs; build_manual_request then adds
 * URL, headers, body and method to the same handle. Each chain of options stops at the first one
 * that libcurl refuses, and the caller gets a failure instead of a half-configured client.
 */
#include "modules/orvane_http/transport/http_client.hpp"

#include <algorithm>
#include <utility>

#include "modules/orvane_http/gateway_texts.hpp"

namespace orvane::http {
namespace {

constexpr const char* kAllowedProtocols = "https";
constexpr const char* kJsonContentType = "Content-Type: application/json";
constexpr const char* kBearerPrefix = "Authorization: Bearer ";
// An empty value removes a header that libcurl would add by itself.
constexpr const char* kNoExpectHeader = "Expect:";
constexpr const char* kNoContentTypeHeader = "Content-Type:";

bool is_allowed_method(std::string_view method) {
  return method == kMethodGet || method == kMethodPost || method == kMethodDelete;
}

// curl_easy_setopt is variadic and converts nothing, so the argument must already have the type
// the option expects; hence 1L and the casts to long and curl_off_t at the calls.
template <typename T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

// A total of 30 seconds gives 15 for connecting, a total of 5 seconds gives 5.
std::chrono::milliseconds connect_timeout_for(std::chrono::milliseconds total_timeout) {
  return std::min(total_timeout, kMaxConnectTimeout);
}

bool is_valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

ClientResult build_manual_client(std::chrono::milliseconds total_timeout) {
  CurlEasy handle(curl_easy_init());
  if (!handle) return Failure{std::string(kManualRequestFailed)};
  CURL* h = handle.get();
  // NOSIGNAL keeps libcurl from using signals for time-outs, which matters in a program with
  // threads.
  const bool ok = set(h, CURLOPT_NOSIGNAL, 1L) && set(h, CURLOPT_FOLLOWLOCATION, 0L) &&
                  set(h, CURLOPT_FORBID_REUSE, 1L) && set(h, CURLOPT_FRESH_CONNECT, 1L) &&
                  set(h, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
                  set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)) &&
                  set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
                  set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_for(total_timeout).count())) &&
                  set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count()));
  if (!ok) return Failure{std::string(kManualRequestFailed)};
  return HttpClient(std::move(handle));
}

OutgoingRequestResult build_manual_request(HttpClient& client, const HttpRequest& request, const url::Url& url) {
  if (!is_allowed_method(request.method)) return Failure{std::string(kUnsupportedManualRequest)};
  if (request.bearer && !is_valid_header_value(*request.bearer)) return Failure{std::string(kManualRequestFailed)};

  OutgoingRequest outgoing{nullptr};
  bool ok = append_header(outgoing.headers, kNoExpectHeader);
  // Without a body the empty header takes away the form content type that libcurl gives a POST by
  // default.
  ok = ok && append_header(outgoing.headers, request.body ? kJsonContentType : kNoContentTypeHeader);
  // The joined string is a temporary; that works because curl_slist_append copies the line.
  if (request.bearer) ok = ok && append_header(outgoing.headers, (kBearerPrefix + *request.bearer).c_str());

  CURL* h = client.native_handle();
  ok = ok && set(h, CURLOPT_URL, url.href().c_str()) && set(h, CURLOPT_HTTPHEADER, outgoing.headers.get());
  if (request.body || request.method == kMethodPost) {
    // A POST without a body still sets an empty one; otherwise libcurl would ask its read callback
    // for the data.
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view("");
    // The size must be set before the copy, as it tells libcurl how many bytes to take;
    // body.data() is not read up to a terminator.
    ok = ok && set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
         set(h, CURLOPT_COPYPOSTFIELDS, body.data());
  }
  // Setting post fields turns the request into a POST, so the method is named explicitly: a DELETE
  // with a body stays a DELETE.
  ok = ok && set(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!ok) return Failure{std::string(kManualRequestFailed)};
  return outgoing;
}

}  // namespace orvane::http
