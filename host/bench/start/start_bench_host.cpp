// The shipped program, its page and its asset table, with the start benchmark's probe added to the
// page and its one view watched (probe_view.hpp); the window closes once the probe has reported.
// Usage: orvane_start_bench_host <probe script>. Not shipped, not run by ctest.
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "framework/app/context_thread.hpp"
#include "generated_context.hpp"
#include "orvane_app.hpp"
#include "probe_view.hpp"

namespace {

class ProbePlugin final : public orvane::framework::Plugin {
 public:
  explicit ProbePlugin(std::string script) : script_(std::move(script)) {}
  std::string name() const override { return "start-probe"; }
  std::vector<std::string> page_scripts() const override { return {script_}; }

 private:
  std::string script_;
};

// The framework keeps its views to itself; the program's one window holds its one view.
void watch_program_view() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* entry = windows; entry != nullptr; entry = entry->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(entry->data));
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) orvane::bench::watch_view(WEBKIT_WEB_VIEW(child));
  }
  g_list_free(windows);
}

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
  auto builder = orvane::make_builder();
  builder.plugin(std::make_unique<ProbePlugin>(std::move(script)));
  builder.setup([](orvane::framework::App& app) {
    auto made = orvane::setup_app(app);
    if (made) watch_program_view();
    return made;
  });
  builder.run(orvane::framework::build_context_on_thread(orvane::generated_context));
}
