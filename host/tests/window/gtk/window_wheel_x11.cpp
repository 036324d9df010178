// Turns the mouse wheel down over a point of the current X display's screen, as a person's hand
// would: through the XTEST extension the pointer moves there and the wheel clicks, so that the
// window under it gets real input and WebKit scrolls the page as it does for a person (off the
// page's thread), which no scroll asked for by the page's script does.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "xtest_display.hpp"

namespace {

// X's pointer button for one click of the wheel turned towards the user.
constexpr unsigned kWheelDown = 5;
// A hand's pace between two clicks; WebKit animates each one.
constexpr useconds_t kClickGapUs = 100'000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s X Y CLICKS\n", argv[0]);
    return 2;
  }
  const auto display = orvane::testing::open_xtest_display();
  if (!display) return 1;
  const int x = static_cast<int>(std::strtol(argv[1], nullptr, 10));
  const int y = static_cast<int>(std::strtol(argv[2], nullptr, 10));
  const long clicks = std::strtol(argv[3], nullptr, 10);
  XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
  for (long click = 0; click < clicks; ++click) {
    XTestFakeButtonEvent(display.get(), kWheelDown, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), kWheelDown, False, CurrentTime);
    XSync(display.get(), False);
    usleep(kClickGapUs);
  }
  return 0;
}
