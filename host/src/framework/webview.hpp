// Neutral interface to the window system and web view. Application code includes only this;
// each platform back end implements it in files of its own.
#pragma once

#include <memory>
#include <string>

namespace orvane::framework {

struct WindowOptions {
  std::string label;
  std::string title;
  std::string url;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Creates and shows a window holding one web view; returns an error text, empty on success.
  virtual std::string create_window(const WindowOptions& options) = 0;
  // Runs the event loop until the last window closes.
  virtual void run() = 0;
};

// The back end of this build. Fails (nullptr) when no display can be opened.
std::unique_ptr<Platform> make_platform(int& argc, char**& argv);

}  // namespace orvane::framework
