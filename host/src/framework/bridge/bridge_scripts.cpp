#include "framework/bridge/bridge_scripts.hpp"

// Placed by the build (page_scripts.S).
extern "C" const char orvane_page_script_bridge_script[];
extern "C" const char orvane_page_script_bridge_script_end[];
extern "C" const char orvane_page_script_host_flag_script[];
extern "C" const char orvane_page_script_host_flag_script_end[];

namespace orvane::framework {
namespace {

// The name under which the built script keeps its function (web/host-scripts.vite.config.ts).
constexpr std::string_view kScriptFunction = "orvanePageScript";

}  // namespace

std::string bridge_script(std::string_view launch_key, std::string_view post_message) {
  const std::string_view script(orvane_page_script_bridge_script,
                                orvane_page_script_bridge_script_end - orvane_page_script_bridge_script);
  // Called inside a function of its own, so that the function's name stays out of the world's globals.
  return "(() => {\n" + std::string(script) + std::string(kScriptFunction) + "(\"" + std::string(launch_key) + "\", " +
         std::string(post_message) + ");\n})();\n";
}

std::string host_flag_script() {
  return {orvane_page_script_host_flag_script, orvane_page_script_host_flag_script_end};
}

}  // namespace orvane::framework
