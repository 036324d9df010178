// What the program's road tests add to the real program in the test build: a driver script, added
// to the program's own page as a user script, that works the page as a person would and reports
// through test_report; the local stand-in of Zarn's services, started here, with its control server
// reachable from the driver (test_standin); pictures of the screen and real input on the driver's
// request (test_screenshot, test_wheel, test_click); a count of the ledger's whole-document loads
// and saves (test_store_calls) and the figures a benchmark reads of the processes
// (test_process_stats), for the benchmarks. The shipped program has none of it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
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
#include "framework/app/app.hpp"
#include "framework/bridge/command.hpp"
#include "orvane_app.hpp"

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
  static constexpr const char* kStandinProcess = "node";
  // Built beside this host (orvane_window_wheel, orvane_window_input).
  static constexpr const char* kWheelTool = ORVANE_WHEEL_TOOL;
  static constexpr const char* kInputTool = ORVANE_INPUT_TOOL;

 public:
  // Pictures go to picture_dir as <name>.png, taken by screenshot_tool; both may be empty.
  PageDriverCommands(std::string screenshot_tool, std::string picture_dir)
      : screenshot_tool_(std::move(screenshot_tool)), picture_dir_(std::move(picture_dir)) {}

  int standin_port() const { return standin_.port(); }
  const std::string& standin_ca_file() const { return standin_.ca_file(); }

  // test_standin {method, path, body?}: one call of the stand-in's control server, its JSON answer.
  // test_screenshot {name, region?: {left, top, width, height}}: a picture of the screen; answers
  // {colours, region?, columns?} (its number of colours, a digest of the pixels painted in that
  // region of the screen and the brightness of each of its columns), or null when the test takes no
  // pictures. test_wheel {x, y, clicks}: the mouse wheel turned down that many clicks over that
  // point of the screen, as real input (kWheelTool); answers null once the clicks are sent.
  // test_click {x, y}: the first mouse button pressed at that point of the program's window, counted
  // from its top left corner wherever the window manager put it, as real input (kInputTool); answers
  // {width, height}, the window's size, once the click is sent.
  // test_store_calls: {loads, saves, savedBytes, lastAnswerAt, hostMs, cpuMs} since the start, where
  // savedBytes sums the argument texts of the saves, lastAnswerAt is when the last answer to either
  // went out, in ms since the epoch, hostMs sums the time from each one's arrival here (its arguments
  // read) to its answer, and cpuMs is the processor time of this process and its web processes (the
  // stand-in aside).
  // test_process_stats: {writeBytes, webPeakKiB}, the bytes this process has written to storage so
  // far and the peak resident memory of its web process. False for every other command; the store's
  // two commands are counted on their way past.
  bool handle(framework::CommandCall& call) {
    if (call.name == "orvane_load" || call.name == "orvane_save") count(call);
    if (call.name == "test_store_calls") {
      call.responder.resolve_json(nlohmann::json{
          {"loads", loads_},
          {"saves", saves_},
          {"savedBytes", saved_bytes_},
          {"lastAnswerAt", last_answer_at_},
          {"hostMs", host_ms_},
          {"cpuMs", program_cpu_ms()}}.dump());
      return true;
    }
    if (call.name == "test_process_stats") {
      call.responder.resolve_json(process_stats().dump());
      return true;
    }
    if (call.name != "test_standin" && call.name != "test_screenshot" && call.name != "test_wheel" &&
        call.name != "test_click")
      return false;
    call.app->runtime().spawn([this, call = std::move(call)](std::stop_token) {
      try {
        const auto args = nlohmann::json::parse(call.args_json);
        if (call.name == "test_standin") {
          const auto answer =
              standin_.control(args.at("method"), args.at("path"), args.value("body", nlohmann::json()));
          return call.responder.resolve_json(answer.dump());
        }
        if (call.name == "test_wheel") {
          const auto wheel =
              run_tool({kWheelTool, std::to_string(args.at("x").get<int>()), std::to_string(args.at("y").get<int>()),
                        std::to_string(args.at("clicks").get<int>())});
          if (wheel.status != 0) throw std::runtime_error("the wheel tool failed (its error is on the host's stderr)");
          return call.responder.resolve_json("null");
        }
        if (call.name == "test_click") return call.responder.resolve_json(click(*call.app, args).dump());
        call.responder.resolve_json(screenshot(args.at("name"), args.value("region", nlohmann::json())));
      } catch (const std::exception& error) {
        call.responder.reject(error.what());
      }
    });
    return true;
  }

 private:
  void count(framework::CommandCall& call) {
    if (call.name == "orvane_load") {
      ++loads_;
    } else {
      ++saves_;
      saved_bytes_ += call.args_json.size();
    }
    const auto arrived = std::chrono::steady_clock::now();
    call.responder = framework::Responder([this, arrived, responder = call.responder](framework::Answer answer) {
      host_ms_ +=
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - arrived).count();
      last_answer_at_ =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
      responder.send(std::move(answer));
    });
  }

  // User and system time of this process and of its children other than the stand-in, from /proc.
  static std::int64_t program_cpu_ms() {
    const long ticks = sysconf(_SC_CLK_TCK);
    const std::string self = std::to_string(getpid());
    std::int64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream file(entry.path() / "stat");
      std::string line;
      if (!std::getline(file, line)) continue;
      // pid (comm) state ppid ... utime stime: comm may hold spaces, so fields count from its end.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      const std::string comm = line.substr(line.find('(') + 1, close - line.find('(') - 1);
      std::istringstream fields(line.substr(close + 2));
      std::string state, ppid, skip;
      std::int64_t utime = 0, stime = 0;
      fields >> state >> ppid;
      for (int field = 0; field < 9; ++field) fields >> skip;
      fields >> utime >> stime;
      const bool own = entry.path().filename() == self;
      if (own || (ppid == self && comm != kStandinProcess)) total += (utime + stime) * 1000 / ticks;
    }
    return total;
  }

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

  // Clicks in the program's window, which the input tool finds by the title the program gives it.
  static nlohmann::json click(const framework::App& app, const nlohmann::json& at) {
    const auto& package = app.context().package;
    const auto run = run_tool({kInputTool, "click-in", window_title(package.name, package.version),
                               std::to_string(at.at("x").get<int>()), std::to_string(at.at("y").get<int>())});
    if (run.status != 0) throw std::runtime_error("the input tool failed (its error is on the host's stderr)");
    std::istringstream printed(run.output);
    int width = 0, height = 0;
    if (!(printed >> width >> height)) throw std::runtime_error("the input tool printed no window size: " + run.output);
    return {{"width", width}, {"height", height}};
  }

  std::string screenshot(const std::string& name, const nlohmann::json& region) const {
    if (screenshot_tool_.empty()) return "null";
    const std::string file = picture_dir_ + "/" + name + ".png";
    std::vector<std::string> argv{screenshot_tool_, file};
    if (region.is_object()) {
      for (const char* side : {"left", "top", "width", "height"})
        argv.push_back(std::to_string(region.at(side).get<int>()));
    }
    const std::string output = run_tool(std::move(argv)).output;
    std::printf("screenshot: %s\n", file.c_str());
    std::fflush(stdout);
    // The tool prints "<colours> colours[ <digest> <column>,<column>,...]".
    std::istringstream printed(output);
    long colours = 0;
    std::string word;
    std::string digest;
    std::string columns;
    printed >> colours >> word >> digest >> columns;
    nlohmann::json answer{{"colours", colours}};
    if (region.is_object()) {
      answer["region"] = digest;
      answer["columns"] = nlohmann::json::array();
      std::istringstream list(columns);
      for (std::string column; std::getline(list, column, ',');) answer["columns"].push_back(std::stoull(column));
    }
    return answer.dump();
  }

  struct ToolRun {
    int status;
    std::string output;
  };

  // Runs the tool argv names (its path first) to its end; answers its exit status and what it printed.
  static ToolRun run_tool(std::vector<std::string> argv) {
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
    const int spawned = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv.front());
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
  }

  http::testing::StandinServer standin_;
  // Calls arrive and answers go out on the window's thread, one at a time.
  std::uint64_t loads_ = 0;
  std::uint64_t saves_ = 0;
  std::uint64_t saved_bytes_ = 0;
  std::int64_t last_answer_at_ = 0;
  std::int64_t host_ms_ = 0;
  std::string screenshot_tool_;
  std::string picture_dir_;
};

}  // namespace orvane::testing
