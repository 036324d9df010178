// Neutral interface to the window system and web view; the framework's App drives it and each
// platform back end implements it in files of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/context.hpp"
#include "framework/assets/asset_protocol.hpp"
#include "framework/bridge/command.hpp"
#include "result.hpp"

namespace orvane::framework {

struct WindowOptions {
  // The web view's own default background.
  static constexpr std::uint32_t kWhite = 0xFFFFFF;

  std::string label;
  std::string title;
  std::string url;  // relative to the page's own origin
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  // 0xRRGGBB: what the window and its web view show wherever the page has not painted, from the
  // window's first frame on.
  std::uint32_t background = kWhite;
};

// What the back end calls back into, all on the event-loop thread.
struct PlatformHooks {
  std::function<void(CommandCall)> on_command;
  // Runs work once on a thread of the run time's blocking pool.
  std::function<void(std::function<void()>)> run_blocking;
  std::function<std::optional<AssetResponse>(std::string_view path)> serve_asset;
  // Scripts added to every page of the own origin, in the main frame, before the page's own.
  std::vector<std::string> page_scripts;
  Icon default_icon;
  // Where the web view keeps its own website data; never the application's data folder.
  std::string website_data_dir;
  std::string website_cache_dir;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Creates and shows a window holding one web view.
  virtual Result<> create_window(const WindowOptions& options) = 0;
  // Runs the event loop until the last window closes.
  virtual void run() = 0;
  // Asks the window with the label to show itself / take the input focus / close; false when
  // there is no such window.
  virtual bool show_window(std::string_view label) = 0;
  virtual bool focus_window(std::string_view label) = 0;
  virtual bool close_window(std::string_view label) = 0;
};

// The back end of this build; a failure when the window system cannot be reached.
Result<std::unique_ptr<Platform>> make_platform(PlatformHooks hooks);

// The origin the page is served from, and the address of a page inside it.
inline constexpr std::string_view kAssetScheme = "orvane";
inline constexpr std::string_view kPageOrigin = "orvane://localhost";

}  // namespace orvane::framework
