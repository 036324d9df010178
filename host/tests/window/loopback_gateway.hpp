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
#include "framework/bridge/command.hpp"
#include "host_command.hpp"
#include "invoke_handler.hpp"
#include "window_label.hpp"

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
      print_sign_in_page_.run(call);
    } else if (call.name == kHttpRequestCommand) {
      request_.run(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  std::unique_ptr<http::testing::TestHttpsServer> server_;
  http::testing::LoopbackClients clients_;
  const HostCommand request_ =
      http_request_command([this](std::chrono::milliseconds timeout) { return clients_.build(timeout); });
  const HostCommand print_sign_in_page_ =
      host_command<RunHere>(kOpenAuthCommand, FromWindow{kWindowLabel, std::string(kWindowRequired)}, std::tuple{},
                            std::tuple{Arg<std::string>{"url"}},
                            [](const framework::CommandCall&, const std::string& url) -> Result<std::string> {
                              std::printf("Sign-in page, not opened: %s\n", url.c_str());
                              std::fflush(stdout);
                              return std::string("null");
                            });
};

}  // namespace orvane::testing
