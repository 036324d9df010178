/*
 * Flattens capabilities into two tables keyed by command, storing a capability's page, window and
 * web view patterns under each command its permissions name. Permission pointers from the
 * manifests are used only during the call, as keys and grants are copied.
 */
#include "framework/access/capability.hpp"

#include <string_view>

namespace orvane::framework {
namespace {

constexpr std::string_view kCorePrefix = "core:";

std::string command_key(std::string_view group, const std::string& command) {
  // Group core:window with command close gives "plugin:window|close", while group fs keeps its
  // full name.
  if (group.starts_with(kCorePrefix)) group.remove_prefix(kCorePrefix.size());
  return std::string(kPluginPrefix) + std::string(group) + "|" + command;
}

}  // namespace

GrantTable resolve_capabilities(const ManifestTable& manifests, const std::vector<Capability>& capabilities) {
  GrantTable table;
  for (const auto& capability : capabilities) {
    const CommandGrant grant{capability.page, capability.windows, capability.webviews, std::nullopt};
    for (const auto& identifier : capability.permissions) {
      for (const auto& [group, permission] : expand_permission(manifests, identifier)) {
        for (const auto& command : permission->allowed_commands) {
          table.allowed_commands[command_key(group, command)].push_back(grant);
        }
        for (const auto& command : permission->denied_commands) {
          table.denied_commands[command_key(group, command)].push_back(grant);
        }
      }
    }
  }
  return table;
}

}  // namespace orvane::framework
