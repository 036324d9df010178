// A person's click and typing on the current X display's screen, through the XTEST extension, for
// the tests of dialogs that only real input opens and fills (the system's file chooser): "click X Y"
// presses the first button there; "type TITLE TEXT" waits until the window titled TITLE has the
// keyboard's focus, then types TEXT (printable ASCII) and presses Return.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "xtest_display.hpp"

namespace {

constexpr unsigned kFirstButton = 1;
// A typist's pace between two keys; the dialog reacts to each one.
constexpr auto kKeyGap = std::chrono::milliseconds(30);
// How long a window may take to take the focus on a busy machine, and how often to look.
constexpr auto kFocusLimit = std::chrono::seconds(60);
constexpr auto kFocusPoll = std::chrono::milliseconds(100);

struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

// The window's title as its toolkit gives it (_NET_WM_NAME), else its WM_NAME.
std::string title_of(Display* display, Window window) {
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &left, &raw) ==
          Success &&
      raw != nullptr) {
    const std::unique_ptr<unsigned char, XFreer> name(raw);
    if (type == utf8 && format == 8) return std::string(reinterpret_cast<const char*>(name.get()), count);
  }
  char* fetched = nullptr;
  if (XFetchName(display, window, &fetched) == 0 || fetched == nullptr) return {};
  const std::unique_ptr<char, XFreer> name(fetched);
  return name.get();
}

// Whether the keyboard's focus lies in the window titled title or one inside it. Without a window
// manager the focus follows the pointer: it lies in the window under it.
bool focus_in(Display* display, std::string_view title) {
  Window window = None;
  int revert = 0;
  XGetInputFocus(display, &window, &revert);
  if (window == PointerRoot) {
    Window root = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &window, &root_x, &root_y, &x, &y, &mask);
  }
  while (window != None) {
    if (title_of(display, window) == title) return true;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    window = parent;
  }
  return false;
}

void press(Display* display, KeyCode code, bool down) {
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

// Types one key of the keyboard's map with Shift where its character lies on the shifted level.
bool type_key(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return false;
  const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (shifted) press(display, shift, true);
  press(display, code, true);
  press(display, code, false);
  if (shifted) press(display, shift, false);
  std::this_thread::sleep_for(kKeyGap);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view action = argc > 1 ? argv[1] : "";
  if (!((action == "click" && argc == 4) || (action == "type" && argc == 4))) {
    std::fprintf(stderr, "usage: %s click X Y | type TITLE TEXT\n", argv[0]);
    return 2;
  }
  const auto display = orvane::testing::open_xtest_display();
  if (!display) return 1;
  if (action == "click") {
    const int x = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    const int y = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display.get(), kFirstButton, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), kFirstButton, False, CurrentTime);
    XSync(display.get(), False);
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + kFocusLimit;
  while (!focus_in(display.get(), argv[2])) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "no window titled %s took the focus\n", argv[2]);
      return 1;
    }
    std::this_thread::sleep_for(kFocusPoll);
  }
  // Printable ASCII characters are their own key symbols.
  for (const char character : std::string_view(argv[3])) {
    if (!type_key(display.get(), static_cast<KeySym>(static_cast<unsigned char>(character)))) {
      std::fprintf(stderr, "no key types '%c'\n", character);
      return 1;
    }
  }
  return type_key(display.get(), XK_Return) ? 0 : 1;
}
