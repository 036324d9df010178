/*
 * Builds the application, routes page calls to handlers and ends the process. Builder::run hands
 * its collected parts to an App, initializes the plugins, starts the platform, runs the setup hook
 * and then enters the event loop; a step that returns a failure stops the process with a message.
 * Calls from the page arrive through the hook start_platform installs and reach dispatch, which
 * sends plugin commands past the access authority and other names to the invoke handler.
 */
#include "framework/app/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/access/access_authority.hpp"
#include "framework/assets/asset_prefetch.hpp"
#include "framework/assets/asset_protocol.hpp"
#include "framework/errors/errors.hpp"

namespace orvane::framework {
namespace {

constexpr std::string_view kWebsiteDataSuffix = "-webview";

}  // namespace

// std::_Exit runs no destructors or atexit handlers and need not flush open streams, so the two
// standard streams are flushed by hand first.
void exit_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void stop_process(std::string_view message) {
  // A string_view need not end in a null character, so the length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  exit_process(EXIT_FAILURE);
}

App::App(Context context, StateMap state, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler)
    : context_(std::move(context)),
      state_(std::move(state)),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      runtime_(std::make_unique<AsyncRuntime>()) {}

App::~App() = default;

Result<std::string> App::app_data_dir() const {
  auto base = user_data_dir();
  if (!base) return base;
  return base.value() + "/" + context_.config.identifier;
}

Result<> App::initialize_plugins() {
  for (auto& plugin : plugins_) {
    if (auto done = plugin->initialize(*this); !done) return Failure{plugin->name() + ": " + done.error()};
  }
  return Done{};
}

Result<> App::start_platform() {
  PlatformHooks hooks;
  hooks.on_command = [this](CommandCall call) { dispatch(std::move(call)); };
  hooks.run_blocking = [this](std::function<void()> work) { runtime_->spawn_blocking(std::move(work)); };
  if (context_.assets) prefetch_ = std::make_unique<AssetPrefetch>(context_.assets, kPrefetchedSuffixes);
  hooks.serve_asset = [this](std::string_view path) -> std::optional<AssetResponse> {
    if (!context_.assets) return std::nullopt;
    return serve_asset(*context_.assets, path, context_.config.content_security_policy, prefetch_.get());
  };
  for (const auto& plugin : plugins_) {
    for (auto& script : plugin->page_scripts()) hooks.page_scripts.push_back(std::move(script));
  }
  hooks.default_icon = context_.default_icon;
  const auto data = user_data_dir();
  const auto cache = user_cache_dir();
  if (!data) return data.failure();
  if (!cache) return cache.failure();
  // With data folder /data and identifier demo this gives /data/demo-webview, beside
  // app_data_dir's /data/demo and not inside it.
  hooks.website_data_dir = data.value() + "/" + context_.config.identifier + std::string(kWebsiteDataSuffix);
  hooks.website_cache_dir = cache.value() + "/" + context_.config.identifier + std::string(kWebsiteDataSuffix);
  auto platform = make_platform(std::move(hooks));
  if (!platform) return std::move(platform).failure();
  platform_ = std::move(platform).value();
  return Done{};
}

// platform_ is set at the end of start_platform, so this must not be called earlier, for instance
// from a plugin's initialize; the three calls below return false in that case.
Result<> App::create_window(const WindowOptions& options) { return platform_->create_window(options); }
bool App::show_window(std::string_view label) { return platform_ && platform_->show_window(label); }
bool App::focus_window(std::string_view label) { return platform_ && platform_->focus_window(label); }
bool App::close_window(std::string_view label) { return platform_ && platform_->close_window(label); }

void App::dispatch(CommandCall call) {
  call.app = this;
  if (call.name.starts_with(kPluginPrefix)) {
    // Every plugin command passes the authority before any handler; without one nothing is granted.
    if (!context_.authority) return call.responder.reject(command_not_allowed(call.name));
    const CallOrigin origin{call.window_label, call.webview_label, LocalPage{}};
    if (auto admitted = context_.authority->admit(call.name, origin); !admitted) {
      return call.responder.reject(admitted.error());
    }
    const std::string_view rest = std::string_view(call.name).substr(kPluginPrefix.size());
    // "plugin:dialog|open" splits into plugin dialog and command open. When a plugin returns false
    // the search goes on and may end in the not-found answer, so it must not have answered the
    // call itself.
    const auto bar = rest.find('|');
    if (bar != std::string_view::npos) {
      const auto plugin_name = rest.substr(0, bar);
      for (auto& plugin : plugins_) {
        if (plugin->name() == plugin_name && plugin->handle(rest.substr(bar + 1), call)) return;
      }
    }
  } else if (handler_ && handler_(call)) {
    return;
  }
  call.responder.reject(command_not_found(call.name));
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

void Builder::run(Context context) {
  // The application lives until the process ends; exit_process never returns to destroy it.
  auto* app = new App(std::move(context), std::move(state_), std::move(plugins_), std::move(handler_));
  const std::string prefix = std::string(kRunFailed) + ": ";
  // Plugins go first because start_platform collects their page scripts, so initialize can still
  // prepare what page_scripts returns.
  if (auto done = app->initialize_plugins(); !done) stop_process(prefix + done.error());
  if (auto done = app->start_platform(); !done) stop_process(prefix + done.error());
  // Runs after start_platform so that the hook can already create windows.
  if (setup_) {
    if (auto done = setup_(*app); !done) stop_process(std::string(kSetupFailed) + done.error());
  }
  app->platform_->run();
  exit_process(EXIT_SUCCESS);
}

}  // namespace orvane::framework
