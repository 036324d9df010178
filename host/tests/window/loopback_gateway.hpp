// The request command of the window tests: the real command and allow-list, with clients that reach
// a local HTTPS server instead of the configured hosts: the gateway's own test server, started here,
// or a server already running on a loopback port (the stand-in of Zarn's services). Only the test
// build has it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "../http/https_test_server.hpp"
#include "command_args.hpp"
#include "framework/app.hpp"
#include "framework/command.hpp"
#include "framework/errors.hpp"
#include "invoke_handler.hpp"
#include "modules/orvane_http/orvane_http_request.hpp"
#include "modules/orvane_http/rules/request_reader.hpp"
#include "modules/orvane_http/transport/native_response.hpp"

namespace orvane::testing {

class LoopbackGateway {
 public:
  LoopbackGateway()
      : server_(std::make_unique<http::testing::TestHttpsServer>()), clients_(*server_, server_->http2_port()) {}
  LoopbackGateway(int port, std::string ca_file) : clients_(std::move(ca_file), port) {}

  // Takes the request command, and with `keep_pages` the sign-in page opening, which then only
  // prints the address, so nothing leaves loopback; false for every other command.
  bool handle(framework::CommandCall& call, bool keep_pages = false) {
    if (keep_pages && call.name == kOpenAuthCommand) {
      CommandArgs args(call);
      const auto url = args.string("url");
      if (!url) {
        call.responder.reject(args.error());
        return true;
      }
      std::printf("Sign-in page, not opened: %s\n", url->c_str());
      std::fflush(stdout);
      call.responder.resolve_json("null");
      return true;
    }
    if (call.name != kHttpRequestCommand) return false;
    call.app->runtime().spawn([this, call = std::move(call)](std::stop_token) {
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
      auto result = http::orvane_http_request(
          call.window_label, *requests, std::get<http::HttpRequest>(request), http::start_on(call.app->runtime()),
          http::validate_manual_request, [this](std::chrono::milliseconds timeout) { return clients_.build(timeout); });
      if (auto* response = std::get_if<http::NativeResponse>(&result)) {
        return call.responder.resolve_json(http::serialize_native_response(*response));
      }
      call.responder.reject(std::get<std::string>(result));
    });
    return true;
  }

 private:
  std::unique_ptr<http::testing::TestHttpsServer> server_;
  http::testing::LoopbackClients clients_;
};

}  // namespace orvane::testing
