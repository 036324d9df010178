/*
 * Assembles and starts the application. The context goes into the builder that make_builder has
 * filled with plugins and callbacks; setup_app then works from data folder to store to window.
 * Each of its steps returns its failure at once, so no window is created without an open store.
 * The window label ties setup_app to focus_main_window, which finds the window by it.
 */
#include "orvane_app.hpp"

#include "build_settings.hpp"
#include "framework/app/context_thread.hpp"
#include "framework/app/plugins.hpp"
#include "generated_context.hpp"
#include "invoke_handler.hpp"
#include "modules/orvane_http/http_requests.hpp"
#include "shared_constants.hpp"
#include "store/open_store.hpp"
#include "store/orvane_store.hpp"

namespace orvane {
namespace {

constexpr const char* kTitleSuffix = " \u2014 Manual refresh";
constexpr const char* kPage = "orvane.html";
constexpr const char* kLedgerFile = "/orvane.sqlite";
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 760;
constexpr int kMinWindowWidth = 480;
constexpr int kMinWindowHeight = 500;

}  // namespace

// "Orvane" and "1.2.0" give "Orvane v1.2.0 — Manual refresh".
std::string window_title(const std::string& product_name, const std::string& version) {
  return product_name + " v" + version + kTitleSuffix;
}

framework::Builder make_builder() {
  framework::Builder builder;
  builder.plugin(framework::opener_plugin())
      .manage_default<http::HttpRequests>()
      .plugin(framework::single_instance_plugin(focus_main_window))
      .setup(setup_app)
      .invoke_handler(invoke_handler);
  return builder;
}

Result<> setup_app(framework::App& app) {
  const auto folder = app.app_data_dir();
  if (!folder) return folder.failure();
  // Must come before the store is opened: opening creates the ledger file, but not the folders
  // above it.
  if (auto made = framework::create_private_dirs(folder.value()); !made) return made;
  auto opened = store::open_store(folder.value() + kLedgerFile);
  if (!opened) return std::move(opened).failure();
  // The app holds the store before the window is created, so it is in place by the time a page can
  // load.
  app.emplace<store::OrvaneStore>(std::move(opened).value());

  framework::WindowOptions window;
  window.label = std::string(kWindowLabel);
  window.url = kPage;
  window.title = window_title(app.context().package.name, app.context().package.version);
  window.width = kWindowWidth;
  window.height = kWindowHeight;
  window.min_width = kMinWindowWidth;
  window.min_height = kMinWindowHeight;
  window.background = shared_constants::kPageBackground;
  return app.create_window(window);
}

void focus_main_window(framework::App& app, const std::vector<std::string>&, const std::string&) {
  app.show_window(kWindowLabel);
  app.focus_window(kWindowLabel);
}

void run() {
  auto context = framework::build_context_on_thread(generated_context);
  make_builder().run(std::move(context));
}

}  // namespace orvane
