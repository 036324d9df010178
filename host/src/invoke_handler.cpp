#include "invoke_handler.hpp"

#include <string>

#include "command_args.hpp"
#include "framework/app.hpp"

namespace orvane {
namespace {

constexpr std::string_view kWindowLabel = "Orvane";
constexpr std::string_view kWindowRequired = "Orvane window required";
constexpr std::string_view kNotDispatched = "NOT_DISPATCHED:";
constexpr std::string_view kUnavailableSuffix = " is not available in this build";

// Stands in for a body that this build does not carry yet: the window check, then a refusal
// naming the command.
std::string unavailable(const framework::CommandCall& call, std::string_view refusal_prefix = {}) {
  if (call.window_label != kWindowLabel) return std::string(refusal_prefix) + std::string(kWindowRequired);
  return call.name + std::string(kUnavailableSuffix);
}

void run_load(framework::CommandCall& call) {
  CommandArgs args(call);
  const auto key = args.string("key");
  if (!key) return call.responder.reject(args.error());
  call.responder.reject(unavailable(call));
}

void run_save(framework::CommandCall& call) {
  CommandArgs args(call);
  const auto key = args.string("key");
  const auto expected = args.int64("expected");
  const auto* document = args.value("document");
  if (!key || !expected || !document) return call.responder.reject(args.error());
  call.responder.reject(unavailable(call));
}

void run_http_cancel(framework::CommandCall& call) {
  CommandArgs args(call);
  const auto id = args.string("id");
  if (!id) return call.responder.reject(args.error());
  call.responder.reject(unavailable(call));
}

void spawn_http_request(framework::CommandCall& call) {
  call.app->runtime().spawn([call = std::move(call)](std::stop_token) {
    CommandArgs args(call);
    const auto* request = args.value("request");
    if (!request) return call.responder.reject(args.error());
    call.responder.reject(unavailable(call, kNotDispatched));
  });
}

void spawn_open_auth(framework::CommandCall& call) {
  call.app->runtime().spawn([call = std::move(call)](std::stop_token) {
    CommandArgs args(call);
    const auto url = args.string("url");
    if (!url) return call.responder.reject(args.error());
    call.responder.reject(unavailable(call));
  });
}

}  // namespace

bool invoke_handler(framework::CommandCall& call) {
  if (call.name == kLoadCommand) {
    run_load(call);
  } else if (call.name == kSaveCommand) {
    run_save(call);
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
