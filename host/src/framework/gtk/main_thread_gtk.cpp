// GLib back end: the default main context is the event loop that GTK runs.
#include <glib-unix.h>
#include <glib.h>

#include <memory>
#include <thread>

#include "framework/platform/main_thread.hpp"

namespace orvane::framework {
namespace {

// How long a driving thread rests when no posted work is waiting.
constexpr auto kIdleRest = std::chrono::milliseconds(1);

using Work = std::function<void()>;

gboolean run_once(gpointer data) {
  (*static_cast<Work*>(data))();
  return G_SOURCE_REMOVE;
}

void drop(gpointer data) { delete static_cast<Work*>(data); }

}  // namespace

void post_to_main_thread(Work fn) { g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Work(std::move(fn)), drop); }

void on_next_signal(int signal_number, Work fn) {
  g_unix_signal_add_full(G_PRIORITY_DEFAULT, signal_number, run_once, new Work(std::move(fn)), drop);
}

bool run_posted_work_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(kIdleRest);
  }
  return true;
}

void run_posted_work() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace orvane::framework
