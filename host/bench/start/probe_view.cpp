/*
 * Turns two signals of a web view into lines on standard output: watch_view connects the
 * callbacks, which the GTK main loop runs later, and the page's report ends the watch.
 */
#include "probe_view.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "unique_handle.hpp"

namespace orvane::bench {
namespace {

constexpr const char* kHandler = "orvaneBench";

using GText = UniqueHandle<gchar, g_free>;

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("LOADED %lld\n", static_cast<long long>(g_get_real_time()));
  // Standard output into a pipe is block-buffered, so without the flush a reader would get the
  // line late.
  std::fflush(stdout);
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  GText text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::printf("PROBE %s\n", text ? text.get() : "null");
  std::fflush(stdout);
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view outside any window, gtk_widget_get_toplevel returns the topmost widget, not null,
  // hence the type check.
  if (GTK_IS_WINDOW(window)) gtk_window_close(GTK_WINDOW(window));
}

}  // namespace

std::string probe_script(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the probe script " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void watch_view(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // The signal's detail must equal the name registered below; connecting first leaves no gap in
  // which a message finds no listener.
  g_signal_connect(content, (std::string("script-message-received::") + kHandler).c_str(), G_CALLBACK(on_report), view);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
}

}  // namespace orvane::bench
