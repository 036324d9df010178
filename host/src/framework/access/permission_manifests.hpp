// The permission manifests of the command groups this framework knows: which permissions allow or
// deny which commands, the sets that combine them and each group's default set.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::framework {

// One scope entry: an object with one text member ("path" or "url").
struct ScopeEntry {
  std::string key;
  std::string value;
  friend bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

struct PermissionDef {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeEntry>> allowed_scope;
};

struct PermissionBundle {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct PermissionGroup {
  std::optional<PermissionBundle> default_set;
  std::map<std::string, PermissionDef> permissions;
  std::map<std::string, PermissionBundle> permission_sets;
};

using ManifestTable = std::map<std::string, PermissionGroup>;

ManifestTable permission_manifests();

// A permission with the group whose manifest holds it.
struct GroupPermission {
  std::string group;
  const PermissionDef* permission = nullptr;
};

// What a permission identifier stands for: "group:permission" the one permission, "group:set" the
// permissions of the set ("default" for the group's default set), members expanded in order.
std::vector<GroupPermission> expand_permission(const ManifestTable& table, const std::string& identifier);

// The permissions a set of a group stands for, members expanded in order (a member of the form
// group + ":" + set expands in that group); empty when the set is unknown.
std::vector<const PermissionDef*> expand_permission_set(const ManifestTable& table, const std::string& group,
                                                        const std::string& set);

}  // namespace orvane::framework
