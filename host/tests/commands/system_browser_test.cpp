// Opens pages through the desktop's real default-handler lookup, with a stand-in browser: a small
// script recorded as the only https handler in private XDG folders, so no real browser can start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "framework/platform/system_browser.hpp"
#include "modules/commands/orvane_commands.hpp"

namespace orvane::commands {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class SystemBrowser : public ::testing::Test {
 protected:
  // Runs before anything in this process asks the toolkit for the XDG folders, which it reads once.
  static void SetUpTestSuite() {
    char dir_template[] = "/tmp/orvane-browser-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    root_ = dir_template;
    for (const char* sub : {"data/applications", "config", "system-data", "system-config"}) {
      fs::create_directories(root_ / sub);
    }
    const fs::path script = root_ / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened_file().string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(root_ / "data/applications/orvane-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Orvane test browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n";
    std::ofstream(root_ / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=orvane-test-browser.desktop\n"
        << "x-scheme-handler/http=orvane-test-browser.desktop\n";
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "system-data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "system-config").c_str(), 1);
    unsetenv("GTK_USE_PORTAL");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void SetUp() override { fs::remove(opened_file()); }

  static fs::path opened_file() { return root_ / "opened.txt"; }

  // What the stand-in browser received, once it has written it (bounded wait).
  static std::string opened(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!fs::exists(opened_file()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(50ms);  // let the script finish its one write
    std::ifstream in(opened_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::optional<std::string> open(std::string url) {
    framework::AsyncRuntime runtime(2, 1);
    const framework::UrlOpener opener = framework::open_in_system_browser;
    std::promise<std::optional<std::string>> answer;
    auto answered = answer.get_future();
    orvane_open_auth(&opener, std::move(url), runtime,
                     [&](Result<> done) { answer.set_value(done ? std::nullopt : std::optional(done.error())); });
    EXPECT_EQ(answered.wait_for(10s), std::future_status::ready);
    return answered.get();
  }

  inline static fs::path root_;
};

TEST_F(SystemBrowser, TheDefaultHandlerReceivesExactlyTheNormalisedUrl) {
  EXPECT_EQ(open("https://Zarn.Example:443/oauth/authorize?state=a%20b&x=\xC3\xA9#f"), std::nullopt);
  EXPECT_EQ(opened(5s), "https://zarn.example/oauth/authorize?state=a%20b&x=%C3%A9#f\n");
}

TEST_F(SystemBrowser, ARefusedUrlOpensNothing) {
  EXPECT_EQ(open("http://zarn.example/"), "Only HTTPS Zarn sign-in pages can be opened");
  EXPECT_EQ(open("HTTPS://zarn.example/"), "Invalid URL scheme: only HTTP(S) is allowed");
  EXPECT_EQ(opened(300ms), "");
}

}  // namespace
}  // namespace orvane::commands
