// GLib back end: the default main context is the event loop that GTK runs.
#include <glib.h>

#include <memory>

#include "framework/main_thread.hpp"

namespace orvane::framework {

void post_to_main_thread(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace orvane::framework
