// What the program's road tests add to the real program in the test build: a driver script, added
// to the program's own page as a user script, that works the page as a person would and reports
// through test_report; the local stand-in of Zarn's services, started here, with its control server
// reachable from the driver (test_standin); pictures of the screen on the driver's request
// (test_screenshot); and the figures a benchmark reads of the processes (test_process_stats). The
// shipped program has none of it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../http/standin_server.hpp"
#include "framework/app.hpp"
#include "framework/command.hpp"

extern char** environ;

namespace orvane::testing {

// Adds the road's name and the driver to every page of the own origin, after the page's bridge.
class PageDriverPlugin final : public framework::Plugin {
 public:
  PageDriverPlugin(const std::string& driver_file, const std::string& road) {
    std::ifstream file(driver_file, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the driver script " + driver_file);
    std::ostringstream text;
    text << "globalThis.orvaneRoad = " << nlohmann::json(road).dump() << ";\n" << file.rdbuf();
    script_ = text.str();
  }
  std::string name() const override { return "page-driver"; }
  std::vector<std::string> page_scripts() const override { return {script_}; }

 private:
  std::string script_;
};

class PageDriverCommands {
 public:
  // Pictures go to picture_dir as <name>.png, taken by screenshot_tool; both may be empty.
  PageDriverCommands(std::string screenshot_tool, std::string picture_dir)
      : screenshot_tool_(std::move(screenshot_tool)), picture_dir_(std::move(picture_dir)) {}

  int standin_port() const { return standin_.port(); }
  const std::string& standin_ca_file() const { return standin_.ca_file(); }

  // test_standin {method, path, body?}: one call of the stand-in's control server, its JSON answer.
  // test_screenshot {name, region?: {left, top, width, height}}: a picture of the screen; answers
  // {colours, region?} (its number of colours, and a digest of the pixels painted in that region of
  // the screen), or null when the test takes no pictures. test_process_stats: {writeBytes,
  // webPeakKiB}, the bytes this process has written to storage so far and the peak resident memory
  // of its web process. False for every other command.
  bool handle(framework::CommandCall& call) {
    if (call.name == "test_process_stats") {
      call.responder.resolve_json(process_stats().dump());
      return true;
    }
    if (call.name != "test_standin" && call.name != "test_screenshot") return false;
    call.app->runtime().spawn([this, call = std::move(call)](std::stop_token) {
      try {
        const auto args = nlohmann::json::parse(call.args_json);
        if (call.name == "test_standin") {
          const auto answer =
              standin_.control(args.at("method"), args.at("path"), args.value("body", nlohmann::json()));
          return call.responder.resolve_json(answer.dump());
        }
        call.responder.resolve_json(screenshot(args.at("name"), args.value("region", nlohmann::json())));
      } catch (const std::exception& error) {
        call.responder.reject(error.what());
      }
    });
    return true;
  }

 private:
  // The number after label in a /proc file of "label: value" lines, or -1.
  static long long proc_field(const std::filesystem::path& file, const std::string& label) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(label, 0) == 0) return std::atoll(line.c_str() + label.size());
    }
    return -1;
  }

  // WebKit starts its web process as a child of this one.
  static long long web_process_peak_kib() {
    const std::string parent = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string command;
      std::getline(cmdline, command, '\0');
      if (command.find("WebKitWebProcess") == std::string::npos) continue;
      if (std::to_string(proc_field(entry.path() / "status", "PPid:")) == parent)
        return proc_field(entry.path() / "status", "VmHWM:");
    }
    return -1;
  }

  static nlohmann::json process_stats() {
    return {{"writeBytes", proc_field("/proc/self/io", "write_bytes:")}, {"webPeakKiB", web_process_peak_kib()}};
  }

  std::string screenshot(const std::string& name, const nlohmann::json& region) const {
    if (screenshot_tool_.empty()) return "null";
    const std::string file = picture_dir_ + "/" + name + ".png";
    std::vector<std::string> argv{screenshot_tool_, file};
    if (region.is_object()) {
      for (const char* side : {"left", "top", "width", "height"})
        argv.push_back(std::to_string(region.at(side).get<int>()));
    }
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, screenshot_tool_.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    if (spawned != 0) throw std::runtime_error("cannot start the screenshot tool");
    waitpid(pid, nullptr, 0);
    std::printf("screenshot: %s\n", file.c_str());
    std::fflush(stdout);
    // The tool prints "<colours> colours[ <digest>]".
    std::istringstream printed(output);
    long colours = 0;
    std::string word;
    std::string digest;
    printed >> colours >> word >> digest;
    nlohmann::json answer{{"colours", colours}};
    if (region.is_object()) answer["region"] = digest;
    return answer.dump();
  }

  http::testing::StandinServer standin_;
  std::string screenshot_tool_;
  std::string picture_dir_;
};

}  // namespace orvane::testing
