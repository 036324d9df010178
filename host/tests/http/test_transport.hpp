// Test stand-ins for what the dispatcher hands the request command: a thread per task as the run
// time, and an allow-list rule that admits any https URL on the configured API host.
#pragma once

#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "build_settings.hpp"
#include "modules/orvane_http/http_request.hpp"
#include "modules/orvane_http/request_task.hpp"
#include "modules/orvane_http/validate_manual_request.hpp"

namespace orvane::http::testing {

inline StartedRequestTask start_on_thread(RequestTask task) {
  auto stop = std::make_shared<std::stop_source>();
  auto promise = std::make_shared<std::promise<std::optional<ManualResult>>>();
  std::shared_future<std::optional<ManualResult>> done = promise->get_future().share();
  std::thread([task = std::move(task), token = stop->get_token(), promise] {
    try {
      promise->set_value(task(token));
    } catch (...) {
      promise->set_value(std::nullopt);
    }
  }).detach();
  return {[stop] { stop->request_stop(); }, [done] { return done.get(); }};
}

inline ValidationResult admit_api_host(const HttpRequest& request) {
  const std::string prefix = std::string("https://") + build_settings::kApiHost + "/";
  if (!request.url.starts_with(prefix)) return std::string(kUnsupportedManualRequest);
  Url url;
  url.scheme = "https";
  url.host = build_settings::kApiHost;
  const std::string rest = request.url.substr(prefix.size() - 1);
  const auto question = rest.find('?');
  url.path = rest.substr(0, question);
  if (question != std::string::npos) url.query = rest.substr(question + 1);
  return url;
}

inline std::string api_url(const std::string& path) { return std::string("https://") + build_settings::kApiHost + path; }

}  // namespace orvane::http::testing
