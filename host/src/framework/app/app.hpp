// The application: builder with ordered plugins, managed state, setup hook, the command bridge's
// dispatch and the windows, over the neutral platform interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/context.hpp"
#include "framework/app/state.hpp"
#include "framework/bridge/command.hpp"
#include "framework/paths/paths.hpp"
#include "framework/platform/webview.hpp"
#include "framework/runtime/async_runtime.hpp"
#include "result.hpp"

namespace orvane::framework {

class AssetPrefetch;

class App;

class Plugin {
 public:
  virtual ~Plugin() = default;
  // The name in "plugin:" + name + "|" + command.
  virtual std::string name() const = 0;
  // Runs while the application is built, in registration order; a failure fails the build.
  virtual Result<> initialize(App&) { return Done{}; }
  // Scripts the plugin adds to every page.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  // Handles one of its commands (the part after "|"); false when it has no such command.
  virtual bool handle(std::string_view, CommandCall&) { return false; }
};

using SetupHook = std::function<Result<>(App&)>;

class App {
 public:
  App(Context context, StateMap state, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Context& context() const { return context_; }
  AsyncRuntime& runtime() { return *runtime_; }

  template <typename T>
  bool manage(T value) {
    return state_.manage(std::move(value));
  }
  // Registers a T made from args in place, for state that cannot move.
  template <typename T, typename... Args>
  bool emplace(Args&&... args) {
    return state_.emplace<T>(std::forward<Args>(args)...);
  }
  template <typename T>
  T* state() const {
    return state_.get<T>();
  }

  // Per-user data folder of the application: the user data folder joined with the identifier.
  Result<std::string> app_data_dir() const;

  Result<> create_window(const WindowOptions& options);
  bool show_window(std::string_view label);
  bool focus_window(std::string_view label);
  bool close_window(std::string_view label);

  // Routes one call of the page: plugin commands to their plugin, every other name to the
  // dispatcher; an unhandled name is answered "Command … not found".
  void dispatch(CommandCall call);

 private:
  friend class Builder;
  Result<> initialize_plugins();
  Result<> start_platform();

  Context context_;
  StateMap state_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler handler_;
  std::unique_ptr<AsyncRuntime> runtime_;
  std::unique_ptr<AssetPrefetch> prefetch_;
  std::unique_ptr<Platform> platform_;
};

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <typename T>
  Builder& manage(T value) {
    state_.manage(std::move(value));
    return *this;
  }
  // Registers a default-made T, for state that cannot move.
  template <typename T>
  Builder& manage_default() {
    state_.emplace<T>();
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  // Builds the application on this thread and runs its event loop; ends the process when the
  // loop ends (status 0) or when a step fails (its stop message on stderr, failure status).
  [[noreturn]] void run(Context context);

 private:
  StateMap state_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  InvokeHandler handler_;
};

// Ends the process at once with status: tasks still running do not keep it alive.
[[noreturn]] void exit_process(int status);

// Prints message as a stop message and ends the process with a failure status.
[[noreturn]] void stop_process(std::string_view message);

}  // namespace orvane::framework
