// The start benchmark's yardstick: a bare WebKitGTK window of the program's size that loads a
// trivial page holding a heading and a status line (filled in once the page has loaded), with the
// same probe and watch as the program (probe_view.hpp). Usage: orvane_bare_window <probe script>.
// Not shipped, not run by ctest.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <exception>

#include "probe_view.hpp"
#include "unique_handle.hpp"

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="en">
  <head><meta charset="UTF-8" /><title>Bare window</title></head>
  <body>
    <h1>Bare window</h1>
    <p role="status" id="status"></p>
    <script>
      addEventListener("load", () => { document.getElementById("status").textContent = "Ready"; });
    </script>
  </body>
</html>
)HTML";
constexpr const char* kBaseUri = "about:blank";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <probe script>\n", argv[0]);
    return 2;
  }
  std::string script;
  try {
    script = orvane::bench::probe_script(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cannot open a display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  orvane::UniqueHandle<WebKitUserScript, webkit_user_script_unref> probe(webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), probe.get());
  orvane::bench::watch_view(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(view, kPage, kBaseUri);
  gtk_widget_show_all(window);
  gtk_main();
}
