#include "modules/orvane_http/transport/send_manual_request.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/transport/curl_handles.hpp"
#include "modules/orvane_http/transport/response_head.hpp"
#include "utf8/utf8.hpp"

namespace orvane::http {
namespace {

// How long one wait may last before the loop looks at the stop token again; a stop wakes it sooner.
constexpr int kPollIntervalMs = 1000;

// Why the exchange was stopped on purpose, told apart from the client's own failures.
enum class Stop { none, not_success, too_large };

struct Exchange {
  std::size_t limit;
  ResponseHead head;
  Stop stop = Stop::none;
  std::string body;  // grows as pieces arrive; never sized from the declared length
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t length = size * count;
  if (!exchange.head.feed_line(std::string_view(data, length))) return length;
  if (!exchange.head.is_success()) {
    exchange.stop = Stop::not_success;  // the body of a non-success answer is never read
    return 0;
  }
  if (exchange.head.content_length() && *exchange.head.content_length() > exchange.limit) {
    exchange.stop = Stop::too_large;
    return 0;
  }
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t length = size * count;
  if (length > exchange.limit - exchange.body.size()) {
    exchange.stop = Stop::too_large;
    return 0;
  }
  exchange.body.append(data, length);
  return length;
}

// Takes the easy handle off the multi handle on every way out, before either is released.
class Attached {
 public:
  Attached(CURLM* multi, CURL* easy)
      : multi_(multi), easy_(easy), ok_(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  ~Attached() {
    if (ok_) curl_multi_remove_handle(multi_, easy_);
  }
  bool ok() const { return ok_; }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool ok_;
};

// Runs the transfer until it ends; nothing when the stop token fired first.
std::optional<CURLcode> run_transfer(CURLM* multi, CURL* easy, const std::stop_token& stop) {
  const Attached attached(multi, easy);
  if (!attached.ok()) return CURLE_FAILED_INIT;
  const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
  int running = 1;
  while (!stop.stop_requested()) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) return message->data.result;
      }
      return CURLE_FAILED_INIT;
    }
    if (curl_multi_poll(multi, nullptr, 0, kPollIntervalMs, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
  }
  return std::nullopt;
}

}  // namespace

ManualResult send_manual_request(HttpClient& client, OutgoingRequest request, std::size_t limit,
                                 const std::stop_token& stop) {
  const OutgoingRequest sent = std::move(request);  // keeps the header list alive for the transfer
  CURL* easy = client.native_handle();
  Exchange exchange{limit, {}, Stop::none, {}};
  const bool ok = curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
                  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
                  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
                  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange) == CURLE_OK;
  if (!ok) return ManualResult(Failure{std::string(kManualRequestFailed)});
  const CurlMulti multi(curl_multi_init());
  if (!multi) return ManualResult(Failure{std::string(kManualRequestFailed)});

  const std::optional<CURLcode> result = run_transfer(multi.get(), easy, stop);
  if (!result) return ManualResult(Failure{std::string(kRequestAborted)});
  switch (exchange.stop) {
    case Stop::not_success:
      return ManualResult(NativeResponse{exchange.head.status(), {}, exchange.head.retry_after()});
    case Stop::too_large: return ManualResult(Failure{std::string(kResponseTooLarge)});
    case Stop::none: break;
  }
  if (*result != CURLE_OK || !exchange.head.complete()) return ManualResult(Failure{std::string(kManualRequestFailed)});
  if (!utf8::is_valid(exchange.body)) return ManualResult(Failure{std::string(kInvalidResponseEncoding)});
  return ManualResult(NativeResponse{exchange.head.status(), std::move(exchange.body), exchange.head.retry_after()});
}

}  // namespace orvane::http
