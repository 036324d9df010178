#include "framework/app/plugins.hpp"

#include "framework/app/single_instance.hpp"
#include "framework/platform/main_thread.hpp"
#include "framework/platform/system_browser.hpp"

// Placed by the build (page_scripts.S): link_click_script.js, by which the page asks the plugin's
// own open command to open the links that would leave it.
extern "C" const char orvane_page_script_link_click_script[];
extern "C" const char orvane_page_script_link_click_script_end[];

namespace orvane::framework {
namespace {

class OpenerPlugin final : public Plugin {
 public:
  std::string name() const override { return "opener"; }
  // The host's own open command reaches the system browser through this state.
  Result<> initialize(App& app) override {
    app.manage<UrlOpener>(open_in_system_browser);
    return Done{};
  }
  std::vector<std::string> page_scripts() const override {
    static_assert(std::string_view(kAssetScheme) == "orvane", "the click script names the page's own scheme");
    return {std::string(orvane_page_script_link_click_script, orvane_page_script_link_click_script_end)};
  }
};

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(InstanceCallback callback) : callback_(std::move(callback)) {}
  std::string name() const override { return "single-instance"; }

  // A later launch ends here, with status 0, before any window or store exists.
  Result<> initialize(App& app) override {
    const auto names = instance_names(app.context().config.identifier);
    if (!names) return names.failure();
    auto on_handover = [&app, callback = callback_](Handover handover, InstanceServer::Acknowledge ack) {
      post_to_main_thread([&app, callback, handover = std::move(handover), ack = std::move(ack)] {
        callback(app, handover.args, handover.cwd);
        ack();
      });
    };
    auto launch = claim_instance(names.value(), current_launch_text(), std::move(on_handover));
    if (!launch.error.empty()) return Failure{launch.error};
    if (launch.outcome == LaunchOutcome::handed_over) exit_process(EXIT_SUCCESS);
    server_ = std::move(launch.server);
    return Done{};
  }

 private:
  InstanceCallback callback_;
  std::unique_ptr<InstanceServer> server_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

std::unique_ptr<Plugin> single_instance_plugin(InstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace orvane::framework
