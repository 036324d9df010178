// Turns the mouse wheel down over a point of the current X display's screen, as a person's hand
// would: through the XTEST extension the pointer moves there and the wheel clicks, so that the
// window under it gets real input and WebKit scrolls the page as it does for a person (off the
// page's thread), which no scroll asked for by the page's script does.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// X's pointer button for one click of the wheel turned towards the user.
constexpr unsigned kWheelDown = 5;
// A hand's pace between two clicks; WebKit animates each one.
constexpr useconds_t kClickGapUs = 100'000;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s X Y CLICKS\n", argv[0]);
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "cannot open a display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "the display has no XTEST extension\n");
    return 1;
  }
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
