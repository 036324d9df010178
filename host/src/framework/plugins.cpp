/*
 * Builds two plugins behind factory functions, so callers hold just the Plugin interface. The
 * opener places the system browser function in the app's state during initialize; the other takes
 * ownership of its callback.
 */
#include "framework/plugins.hpp"

#include "framework/system_browser.hpp"

namespace orvane::framework {
namespace {

class OpenerPlugin final : public Plugin {
 public:
  std::string name() const override { return "opener"; }
  // The host's own open command reaches the system browser through this state.
  std::string initialize(App& app) override {
    // UrlOpener is spelled out because deduction from the bare function would not yield that type.
    app.manage<UrlOpener>(open_in_system_browser);
    return {};
  }
};

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(InstanceCallback callback) : callback_(std::move(callback)) {}
  std::string name() const override { return "single-instance"; }

 private:
  InstanceCallback callback_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

std::unique_ptr<Plugin> single_instance_plugin(InstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace orvane::framework
