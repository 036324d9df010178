// GTK 3 and WebKitGTK 4.1 back end of the neutral web-view interface.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/webview.hpp"

namespace orvane::framework {
namespace {

class GtkPlatform final : public Platform {
 public:
  std::string create_window(const WindowOptions& options) override {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, options.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    GdkGeometry geometry{};
    geometry.min_width = options.min_width;
    geometry.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    GtkWidget* view = webkit_web_view_new();
    // The container takes over the view's floating reference, so destroying the window destroys
    // the view too.
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url.c_str());

    // Ends the gtk_main that run is blocked in, which is how run returns to its caller.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    gtk_widget_show_all(window);
    // The page loads asynchronously once the event loop runs, so the empty text says nothing about
    // whether it arrived.
    return {};
  }

  void run() override { gtk_main(); }
};

}  // namespace

std::unique_ptr<Platform> make_platform(int& argc, char**& argv) {
  // Takes the options GTK knows out of argc and argv, and returns false where gtk_init would end
  // the process.
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  return std::make_unique<GtkPlatform>();
}

}  // namespace orvane::framework
