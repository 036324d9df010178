#include "orvane_app.hpp"

#include <cstdio>

#include "build_settings.hpp"
#include "framework/webview.hpp"

namespace orvane {
namespace {

constexpr const char* kWindowLabel = "Orvane";
constexpr const char* kTitleSuffix = " \u2014 Manual refresh";
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 760;
constexpr int kMinWindowWidth = 480;
constexpr int kMinWindowHeight = 500;

}  // namespace

std::string window_title(const std::string& product_name, const std::string& version) {
  return product_name + " v" + version + kTitleSuffix;
}

int run(int argc, char** argv) {
  auto platform = framework::make_platform(argc, argv);
  if (!platform) {
    std::fprintf(stderr, "error while running local Orvane: cannot open a display\n");
    return 1;
  }
  framework::WindowOptions options;
  options.label = kWindowLabel;
  options.title = window_title(build_settings::kProductName, build_settings::kVersion);
  options.url = "about:blank";
  options.width = kWindowWidth;
  options.height = kWindowHeight;
  options.min_width = kMinWindowWidth;
  options.min_height = kMinWindowHeight;
  if (auto error = platform->create_window(options); !error.empty()) {
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", error.c_str());
    return 1;
  }
  platform->run();
  return 0;
}

}  // namespace orvane
