/*
 * Tests how resolve_capabilities turns a capability's permission names into tables of allowed and
 * denied commands. A small manifest table covers the ways a name can resolve: a single permission,
 * a default set, and a set that reaches into another group. The second test hands the resolved
 * table to an AccessAuthority to show that a denial beats a grant.
 */
#include "framework/access/capability.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fw = orvane::framework;

namespace {

// "core:default" reaches allow-a in two steps, through "core:thing:default". The set "both" mixes
// a bare name, looked up in its own group, with a full name from another. deny-b is in no set, so
// it applies only when named directly.
fw::ManifestTable small_manifests() {
  fw::ManifestTable table;
  auto& thing = table["core:thing"];
  thing.permissions["allow-a"] = {"allow-a", {"a"}, {}, std::nullopt};
  thing.permissions["deny-b"] = {"deny-b", {}, {"b"}, std::nullopt};
  thing.default_set = fw::PermissionBundle{"default", "", {"allow-a"}};
  table["core"].default_set = fw::PermissionBundle{"default", "", {"core:thing:default"}};
  auto& tool = table["tool"];
  tool.permissions["allow-c"] = {"allow-c", {"c"}, {}, std::nullopt};
  tool.permission_sets["both"] = {"both", "", {"allow-c", "core:thing:default"}};
  return table;
}

std::set<std::string> keys(const std::map<std::string, std::vector<fw::CommandGrant>>& table) {
  std::set<std::string> out;
  for (const auto& [key, grants] : table) out.insert(key);
  return out;
}

}  // namespace

TEST(ResolveCapabilities, KeysEachCommandByItsGroupAndCarriesTheCapabilitysLabels) {
  const fw::Capability capability{fw::LocalPage{}, {"W*"}, {"V"}, {}};
  struct Case {
    std::vector<std::string> permissions;
    std::set<std::string> allowed;
    std::set<std::string> denied;
  };
  // The key drops "core:" from the group, so command a of "core:thing" becomes "plugin:thing|a".
  // In the last case an unknown permission, an unknown group and a name without a colon are all
  // passed over without an error and grant nothing.
  const Case cases[] = {
      {{"core:default"}, {"plugin:thing|a"}, {}},
      {{"tool:both"}, {"plugin:tool|c", "plugin:thing|a"}, {}},
      {{"tool:allow-c", "core:thing:deny-b"}, {"plugin:tool|c"}, {"plugin:thing|b"}},
      {{"tool:unknown", "nowhere:default", "no-colon"}, {}, {}},
  };
  for (const auto& c : cases) {
    auto with_permissions = capability;
    with_permissions.permissions = c.permissions;
    const auto table = fw::resolve_capabilities(small_manifests(), {with_permissions});
    EXPECT_EQ(keys(table.allowed_commands), c.allowed) << c.permissions[0];
    EXPECT_EQ(keys(table.denied_commands), c.denied) << c.permissions[0];
    for (const auto* side : {&table.allowed_commands, &table.denied_commands}) {
      for (const auto& [key, grants] : *side) {
        for (const auto& grant : grants) {
          EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"W*"}) << key;
          EXPECT_EQ(grant.webview_patterns, std::vector<std::string>{"V"}) << key;
          EXPECT_TRUE(std::holds_alternative<fw::LocalPage>(grant.page)) << key;
        }
      }
    }
  }
}

TEST(ResolveCapabilities, ADeniedCommandIsRefusedEvenWhenAnotherPermissionAllowsIt) {
  auto manifests = small_manifests();
  manifests["core:thing"].permissions["deny-a"] = {"deny-a", {}, {"a"}, std::nullopt};
  const fw::Capability capability{fw::LocalPage{}, {"W"}, {}, {"core:default", "core:thing:deny-a"}};
  // "core:default" allows command a and deny-a denies it, so its key stands in both tables. Window
  // and page match the capability, which leaves the denial as the reason for the refusal.
  const fw::AccessAuthority authority(manifests, fw::resolve_capabilities(manifests, {capability}));
  const auto admitted = authority.admit("plugin:thing|a", {"W", "W", fw::LocalPage{}});
  ASSERT_FALSE(admitted.ok());
  EXPECT_EQ(admitted.error(), "Command plugin:thing|a not allowed by ACL");
}
