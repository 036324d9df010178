// The real program with a test page and five test commands, for the tests that drive a window:
// test_hang starts a task that never ends; test_shot prints the name of a picture the test should
// take and answers once the test has taken it (it creates the file shot-taken in TMPDIR);
// test_foreign_page answers the address in ORVANE_FOREIGN_PAGE (a loopback page of the test's), or
// null;
// test_report prints the page's verdict and from then on SIGUSR2 closes the window as its close
// button would, once the test has looked at it (not SIGUSR1: WebKit's garbage collector suspends
// the threads of this process with it, and a handler of ours would take those signals). Built with
// ORVANE_LOOPBACK_GATEWAY, its requests go to a local HTTPS test server that it starts itself; built
// with ORVANE_STANDIN_GATEWAY too, to the server on the port given as its first argument, trusting
// the authority in the file given as its second. Built with ORVANE_PAGE_DRIVER instead, it starts the
// stand-in itself and runs the driver script given as its first argument on the program's own page,
// the road named by its second; with a screenshot tool and a folder as third and fourth, the driver
// can save pictures of the screen there. It prints the time at which the stand-in is up.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "framework/app/context_thread.hpp"
#include "framework/platform/main_thread.hpp"
#include "generated_context.hpp"
#include "invoke_handler.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
#include "orvane_app.hpp"
#ifdef ORVANE_LOOPBACK_GATEWAY
#include "loopback_gateway.hpp"
#endif
#ifdef ORVANE_PAGE_DRIVER
#include "page_driver.hpp"
#endif

namespace {

// Closes the window once the page has reported.
constexpr int kCloseSignal = SIGUSR2;
constexpr auto kHangStep = std::chrono::seconds(1);
constexpr auto kShotPoll = std::chrono::milliseconds(100);
constexpr auto kShotLimit = std::chrono::seconds(60);

std::filesystem::path shot_taken_marker() {
  const char* folder = std::getenv("TMPDIR");
  return std::filesystem::path(folder != nullptr ? folder : "/tmp") / "shot-taken";
}

#ifdef ORVANE_LOOPBACK_GATEWAY
orvane::testing::LoopbackGateway* loopback = nullptr;
#endif
#ifdef ORVANE_PAGE_DRIVER
orvane::testing::PageDriverCommands* driver = nullptr;
#endif

bool test_commands(orvane::framework::CommandCall& call) {
  if (call.name == "test_report") {
    orvane::framework::on_next_signal(kCloseSignal, [app = call.app] { app->close_window(orvane::kWindowLabel); });
    std::printf("REPORT %s\n", call.args_json.c_str());
    std::fflush(stdout);
    call.responder.resolve_json("null");
  } else if (call.name == "test_shot") {
    std::printf("SHOT %s\n", call.args_json.c_str());
    std::fflush(stdout);
    call.app->runtime().spawn([responder = call.responder](std::stop_token stop) {
      const auto marker = shot_taken_marker();
      const auto deadline = std::chrono::steady_clock::now() + kShotLimit;
      std::error_code error;
      while (!stop.stop_requested() && !std::filesystem::exists(marker, error) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kShotPoll);
      }
      std::filesystem::remove(marker, error);
      responder.resolve_json("null");
    });
  } else if (call.name == "test_foreign_page") {
    const char* page = std::getenv("ORVANE_FOREIGN_PAGE");
    call.responder.resolve_json(page != nullptr ? orvane::json::to_compact(orvane::json::Value(std::string(page)))
                                                : "null");
  } else if (call.name == "test_ordered") {
    call.responder.resolve_json(R"({"revision":1,"document":{"b":1,"a":2}})");
  } else if (call.name == "test_hang") {
    call.app->runtime().spawn([](std::stop_token) {
      while (true) std::this_thread::sleep_for(kHangStep);
    });
#ifdef ORVANE_PAGE_DRIVER
  } else if (driver->handle(call) || loopback->handle(call, true)) {
#elif defined(ORVANE_STANDIN_GATEWAY)
  } else if (loopback->handle(call, true)) {
#elif defined(ORVANE_LOOPBACK_GATEWAY)
  } else if (loopback->handle(call)) {
#endif
  } else {
    return orvane::invoke_handler(call);
  }
  return true;
}

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#if defined(ORVANE_PAGE_DRIVER)
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <driver script> <road> [<screenshot tool> <picture folder>]\n", argv[0]);
    return 2;
  }
  orvane::testing::PageDriverCommands commands(argc == 5 ? argv[3] : "", argc == 5 ? argv[4] : "");
  driver = &commands;
  // The stand-in is up: from here on the start is the shipped program's own (the benchmarks time it).
  std::printf("STARTED %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           std::chrono::system_clock::now().time_since_epoch())
                                                           .count()));
  std::fflush(stdout);
  orvane::testing::LoopbackGateway gateway(commands.standin_port(), commands.standin_ca_file());
  loopback = &gateway;
  auto builder = orvane::make_builder();
  builder.plugin(std::make_unique<orvane::testing::PageDriverPlugin>(argv[1], argv[2]));
#elif defined(ORVANE_STANDIN_GATEWAY)
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <port> <CA file>\n", argv[0]);
    return 2;
  }
  orvane::testing::LoopbackGateway gateway(std::atoi(argv[1]), argv[2]);
  loopback = &gateway;
#elif defined(ORVANE_LOOPBACK_GATEWAY)
  orvane::testing::LoopbackGateway gateway;
  loopback = &gateway;
#endif
#ifndef ORVANE_PAGE_DRIVER
  auto builder = orvane::make_builder();
#endif
  auto context = orvane::framework::build_context_on_thread(orvane::generated_context);
  builder.invoke_handler(test_commands).run(std::move(context));
}
