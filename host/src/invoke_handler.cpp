/*
 * Declares the host commands and dispatches a page's call to the one whose name matches. Each
 * declaration names the window, state, arguments and place to run, and the adapter in host_command
 * turns these into the checks made before the body. Load and save share the store's lane, while
 * request and cancel meet in the same HttpRequests state from different threads. The table is
 * built once and serves every later call.
 */
#include "invoke_handler.hpp"

#include <array>
#include <string>

#include "framework/platform/system_browser.hpp"
#include "modules/commands/orvane_commands.hpp"
#include "modules/commands/orvane_http_cancel.hpp"
#include "modules/commands/store_commands.hpp"
#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/request_reader.hpp"
#include "store/credential_fields.hpp"
#include "store/orvane_store.hpp"
#include "window_label.hpp"

namespace orvane {
namespace {

// Every command acts for the program's window alone.
FromWindow program_window(std::string refusal = std::string(kWindowRequired)) {
  return {kWindowLabel, std::move(refusal)};
}

// The store's commands run on its own thread, in the order they came; a large document is read,
// checked and written there while the window goes on.
HostCommand load_command() {
  // RunOnStateLane posts to the first state in the tuple, so the store must stay first. A missing
  // store is answered before anything is posted.
  return host_command<RunOnStateLane>(kLoadCommand, program_window(), std::tuple{Needs<store::OrvaneStore>{"store"}},
                                      std::tuple{Arg<std::string>{"key"}},
                                      [](const framework::CommandCall&, store::OrvaneStore& ledger,
                                         const std::string& key) { return store::orvane_load(ledger, key); });
}

HostCommand save_command() {
  // The body's parameters follow the order of the Arg tuple, so both must change together. The
  // document stays owned by the adapter, and the reference is good only until the body returns.
  return host_command<RunOnStateLane>(
      kSaveCommand, program_window(), std::tuple{Needs<store::OrvaneStore>{"store"}},
      std::tuple{Arg<std::string>{"key"}, Arg<std::int64_t>{"expected"},
                 Arg<json::CompactText>{"document", store::is_credential_key}},
      [](const framework::CommandCall&, store::OrvaneStore& ledger, const std::string& key, std::int64_t expected,
         const json::CompactText& document) { return store::orvane_save(ledger, key, expected, document); });
}

HostCommand http_cancel_command() {
  return host_command<RunHere>(kHttpCancelCommand, program_window(), std::tuple{Needs<http::HttpRequests>{"requests"}},
                               std::tuple{Arg<std::string>{"id"}},
                               [](const framework::CommandCall&, http::HttpRequests& requests, const std::string& id) {
                                 // Running on the dispatching thread, a cancel needs no free
                                 // worker, even when running requests occupy them all.
                                 return http::orvane_http_cancel(requests, id);
                               });
}

HostCommand open_auth_command() {
  return host_command<RunOnRuntime>(
      kOpenAuthCommand, program_window(), std::tuple{MayUse<framework::UrlOpener>{}},
      std::tuple{Arg<std::string>{"url"}},
      [](const framework::CommandCall& call, framework::UrlOpener* opener, std::string url) {
        // The body returns nothing, so the adapter sends no answer and the callback must. It holds
        // its own copy of the responder because the call may be gone by the time the callback
        // runs.
        commands::orvane_open_auth(
            opener, std::move(url), call.app->runtime(),
            [responder = call.responder](Result<> opened) { answer(responder, std::move(opened)); });
      });
}

const std::array<HostCommand, 5>& host_commands() {
  // Built on the first call; initialization of a function's static is thread-safe.
  static const std::array<HostCommand, 5> commands{load_command(), save_command(), http_cancel_command(),
                                                   http_request_command(), open_auth_command()};
  return commands;
}

}  // namespace

HostCommand http_request_command(http::ManualClientBuilder build_client) {
  return host_command<RunOnRuntime>(
      kHttpRequestCommand, program_window(std::string(http::kNotDispatchedPrefix) + std::string(kWindowRequired)),
      std::tuple{Needs<http::HttpRequests>{"requests"}},
      std::tuple{Arg<http::HttpRequest>{"request", http::http_request_arg}},
      [build_client = std::move(build_client)](const framework::CommandCall& call, http::HttpRequests& requests,
                                               const http::HttpRequest& request) -> Result<std::string> {
        // The adapter copies the body into each task, so every call works with its own copy of
        // build_client.
        auto result = http::orvane_http_request(requests, request, http::start_on(call.app->runtime()),
                                                http::validate_manual_request, build_client);
        // The two returns differ in type, hence the declared Result<std::string>, which also makes
        // the adapter answer with the text as JSON.
        if (!result) return std::move(result).failure();
        return http::serialize_native_response(*result);
      });
}

bool invoke_handler(framework::CommandCall& call) {
  for (const auto& command : host_commands()) {
    if (call.name == command.name) {
      // May move the call into a task or onto the store's lane, so neither this loop nor the
      // caller may read it after a match.
      command.run(call);
      return true;
    }
  }
  return false;
}

}  // namespace orvane
