#include "invoke_handler.hpp"

#include <string>

#include "command_args.hpp"
#include "framework/app.hpp"
#include "framework/errors.hpp"
#include "framework/system_browser.hpp"
#include "modules/orvane_commands.hpp"
#include "modules/orvane_http/http_requests.hpp"
#include "modules/orvane_http/orvane_http_cancel.hpp"
#include "modules/orvane_http/orvane_http_request.hpp"
#include "modules/orvane_http/rules/request_reader.hpp"
#include "store/orvane_store.hpp"
#include "store/store_commands.hpp"

namespace orvane {
namespace {

constexpr std::string_view kWindowLabel = "Orvane";
constexpr std::string_view kWindowRequired = "Orvane window required";

void answer(const framework::CommandCall& call, Result<std::string> reply) {
  if (reply) {
    call.responder.resolve_json(std::move(reply).value());
  } else {
    call.responder.reject(std::move(reply).failure().text);
  }
}

// The store's commands run on its own thread, in the order they came; a large document is read,
// checked and written there while the window goes on.
void spawn_load(framework::CommandCall& call) {
  auto* ledger = call.app->state<store::OrvaneStore>();
  if (!ledger) return call.responder.reject(framework::state_not_managed(call.name, "store"));
  ledger->post([call = std::move(call), ledger] {
    CommandArgs args(call);
    const auto key = args.string("key");
    if (!key) return call.responder.reject(args.error());
    if (call.window_label != kWindowLabel) return call.responder.reject(std::string(kWindowRequired));
    answer(call, store::orvane_load(*ledger, *key));
  });
}

void spawn_save(framework::CommandCall& call) {
  auto* ledger = call.app->state<store::OrvaneStore>();
  if (!ledger) return call.responder.reject(framework::state_not_managed(call.name, "store"));
  ledger->post([call = std::move(call), ledger] {
    CommandArgs args(call);
    const auto key = args.string("key");
    const auto expected = args.int64("expected");
    const auto* document = args.value("document");
    if (!key || !expected || !document) return call.responder.reject(args.error());
    if (call.window_label != kWindowLabel) return call.responder.reject(std::string(kWindowRequired));
    answer(call, store::orvane_save(*ledger, *key, *expected, *document, call.args_json.size()));
  });
}

void run_http_cancel(framework::CommandCall& call) {
  auto* requests = call.app->state<http::HttpRequests>();
  if (!requests) return call.responder.reject(framework::state_not_managed(call.name, "requests"));
  CommandArgs args(call);
  const auto id = args.string("id");
  if (!id) return call.responder.reject(args.error());
  if (auto error = http::orvane_http_cancel(call.window_label, *requests, *id)) return call.responder.reject(*error);
  call.responder.resolve_json("null");
}

void spawn_http_request(framework::CommandCall& call) {
  call.app->runtime().spawn([call = std::move(call)](std::stop_token) {
    auto* requests = call.app->state<http::HttpRequests>();
    if (!requests) return call.responder.reject(framework::state_not_managed(call.name, "requests"));
    CommandArgs args(call);
    const auto* value = args.value("request");
    if (!value) return call.responder.reject(args.error());
    auto request = http::http_request_arg(*value);
    if (auto* message = std::get_if<std::string>(&request)) {
      args.fail("request", *message);
      return call.responder.reject(args.error());
    }
    auto result = http::orvane_http_request(call.window_label, *requests, std::get<http::HttpRequest>(request),
                                            http::start_on(call.app->runtime()));
    if (auto* response = std::get_if<http::NativeResponse>(&result)) {
      return call.responder.resolve_json(http::serialize_native_response(*response));
    }
    call.responder.reject(std::get<std::string>(result));
  });
}

void spawn_open_auth(framework::CommandCall& call) {
  call.app->runtime().spawn([call = std::move(call)](std::stop_token) {
    CommandArgs args(call);
    auto url = args.string("url");
    if (!url) return call.responder.reject(args.error());
    commands::orvane_open_auth(call.window_label, call.app->state<framework::UrlOpener>(), std::move(*url),
                               call.app->runtime(), [responder = call.responder](std::optional<std::string> error) {
                                 if (error) {
                                   responder.reject(std::move(*error));
                                 } else {
                                   responder.resolve_json("null");
                                 }
                               });
  });
}

}  // namespace

bool invoke_handler(framework::CommandCall& call) {
  if (call.name == kLoadCommand) {
    spawn_load(call);
  } else if (call.name == kSaveCommand) {
    spawn_save(call);
  } else if (call.name == kHttpCancelCommand) {
    run_http_cancel(call);
  } else if (call.name == kHttpRequestCommand) {
    spawn_http_request(call);
  } else if (call.name == kOpenAuthCommand) {
    spawn_open_auth(call);
  } else {
    return false;
  }
  return true;
}

}  // namespace orvane
