// A person's click and paste on the current X display's screen, through the XTEST extension, for
// the tests of dialogs that only real input opens and fills (the system's file chooser): "click X Y"
// presses the first button there; "click-in TITLE X Y" presses it at X Y of the window titled TITLE
// (from its top left corner, wherever a window manager placed and framed it) and prints the window's
// width and height, so that its caller can tell whether its content fills it; "paste TITLE TEXT"
// puts TEXT on the clipboard, waits until the window titled TITLE has the keyboard's focus, presses
// Ctrl+V, answers the window's request for the clipboard's text and presses Return. The text arrives
// whole: typed key by key, a file chooser's completion of a folder it reads meanwhile lands between
// the keys on a busy machine.
#include <X11/Xatom.h>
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
#include <utility>

#include "xtest_display.hpp"

namespace {

constexpr unsigned kFirstButton = 1;
// How long a window may take to take the focus or to ask for the clipboard on a busy machine, and
// how often to look.
constexpr auto kWaitLimit = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(20);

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

// The mapped window titled title, searched for from window down (a window manager's frame holds the
// program's own window), or None.
Window find_titled(Display* display, Window window, std::string_view title) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return None;
  if (title_of(display, window) == title) return window;
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return None;
  const std::unique_ptr<Window, XFreer> owned(children);
  for (unsigned child = 0; child < count; ++child) {
    const Window found = find_titled(display, children[child], title);
    if (found != None) return found;
  }
  return None;
}

void click_at(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, kFirstButton, True, CurrentTime);
  XTestFakeButtonEvent(display, kFirstButton, False, CurrentTime);
  XSync(display, False);
}

// Clicks at x, y of the window titled title and prints its size; false after saying why it could not.
bool click_in(Display* display, std::string_view title, int x, int y) {
  const Window root = DefaultRootWindow(display);
  const Window window = find_titled(display, root, title);
  if (window == None) {
    std::fprintf(stderr, "no window titled %.*s is shown\n", static_cast<int>(title.size()), title.data());
    return false;
  }
  XWindowAttributes attributes{};
  int root_x = 0, root_y = 0;
  Window child = None;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      XTranslateCoordinates(display, window, root, x, y, &root_x, &root_y, &child) == 0) {
    std::fprintf(stderr, "the window titled %.*s went away\n", static_cast<int>(title.size()), title.data());
    return false;
  }
  click_at(display, root_x, root_y);
  std::printf("%d %d\n", attributes.width, attributes.height);
  return true;
}

void press(Display* display, KeyCode code, bool down) {
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

// Presses a key, with Control held if asked.
void press_key(Display* display, KeySym symbol, bool control) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  const KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
  if (control) press(display, control_code, true);
  press(display, code, true);
  press(display, code, false);
  if (control) press(display, control_code, false);
}

// The clipboard, held by a window of this tool until it goes.
class Clipboard {
 public:
  Clipboard(Display* display, std::string text)
      : display_(display),
        text_(std::move(text)),
        window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
        selection_(XInternAtom(display, "CLIPBOARD", False)),
        utf8_(XInternAtom(display, "UTF8_STRING", False)),
        targets_(XInternAtom(display, "TARGETS", False)) {
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
  }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;
  ~Clipboard() { XDestroyWindow(display_, window_); }

  [[nodiscard]] bool held() const { return XGetSelectionOwner(display_, selection_) == window_; }

  // Answers the requests that have come; true once one of them took the text.
  bool answer() {
    bool given = false;
    while (XPending(display_) > 0) {
      XEvent event{};
      XNextEvent(display_, &event);
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = request.requestor;
      reply.selection = request.selection;
      reply.target = request.target;
      reply.time = request.time;
      reply.property = request.property == None ? request.target : request.property;
      if (request.target == targets_) {
        const Atom offered[] = {targets_, utf8_, XA_STRING};
        XChangeProperty(display_, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
      } else if (request.target == utf8_ || request.target == XA_STRING) {
        XChangeProperty(display_, request.requestor, reply.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
        given = true;
      } else {
        reply.property = None;
      }
      XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XSync(display_, False);
    }
    return given;
  }

 private:
  Display* display_;
  std::string text_;
  Window window_;
  Atom selection_;
  Atom utf8_;
  Atom targets_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view action = argc > 1 ? argv[1] : "";
  if (!((action == "click" && argc == 4) || (action == "click-in" && argc == 5) || (action == "paste" && argc == 4))) {
    std::fprintf(stderr, "usage: %s click X Y | click-in TITLE X Y | paste TITLE TEXT\n", argv[0]);
    return 2;
  }
  const auto display = orvane::testing::open_xtest_display();
  if (!display) return 1;
  const auto number = [](const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); };
  if (action == "click") {
    click_at(display.get(), number(argv[2]), number(argv[3]));
    return 0;
  }
  if (action == "click-in") return click_in(display.get(), argv[2], number(argv[3]), number(argv[4])) ? 0 : 1;
  Clipboard clipboard(display.get(), argv[3]);
  if (!clipboard.held()) {
    std::fprintf(stderr, "the clipboard could not be taken\n");
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!focus_in(display.get(), argv[2])) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "no window titled %s took the focus\n", argv[2]);
      return 1;
    }
    std::this_thread::sleep_for(kPoll);
  }
  press_key(display.get(), XK_v, true);
  deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!clipboard.answer()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "the window titled %s did not ask for the clipboard\n", argv[2]);
      return 1;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // The Return follows the answer on the display's connection, so the window reads the text first.
  press_key(display.get(), XK_Return, false);
  return 0;
}
