// The current X display for the tools that give a window real input through the XTEST extension.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <memory>

namespace orvane::testing {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The display, or none after saying on stderr why not.
inline DisplayPtr open_xtest_display() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "cannot open a display\n");
    return nullptr;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "the display has no XTEST extension\n");
    return nullptr;
  }
  return display;
}

}  // namespace orvane::testing
