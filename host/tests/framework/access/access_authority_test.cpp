/*
 * Tests admission with the program's real manifests and grants instead of hand-made tables, and
 * then those tables themselves. The admission tests ask one shared authority through admit, which
 * turns its answer into nothing or the refusal text. The manifest tests count and expand the
 * permission table, and the last test expands the capability file's permissions again and compares
 * the outcome with orvane_grants, so a grant changed on one side only makes it fail.
 */
#include "framework/access/access_authority.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "access_grants.hpp"
#include "framework/access/permission_manifests.hpp"
#include "json/reader.hpp"
#include "window_label.hpp"

namespace fw = orvane::framework;

namespace {

// Built on first use and then shared by the tests, which works because it is const and admit
// changes nothing in it.
const fw::AccessAuthority& authority() {
  static const fw::AccessAuthority instance(fw::permission_manifests(), orvane::orvane_grants());
  return instance;
}

// Nothing when admitted, else the refusal text.
std::optional<std::string> admit(std::string_view command, const fw::CallOrigin& origin) {
  const auto admitted = authority().admit(command, origin);
  return admitted ? std::nullopt : std::optional<std::string>(admitted.error());
}

// Asks as a local page. An empty webview stands for a web view with the same label as its window.
std::optional<std::string> admit(std::string_view command, std::string_view window, std::string_view webview = "") {
  return admit(command, {window, webview.empty() ? window : webview, fw::LocalPage{}});
}

}  // namespace

TEST(AccessAuthority, AdmitsGrantedCommandsOnlyFromTheWindowOrvane) {
  EXPECT_EQ(admit("plugin:window|title", "Orvane"), std::nullopt);
  EXPECT_EQ(admit("plugin:event|emit_to", "Orvane"), std::nullopt);
  EXPECT_EQ(admit("plugin:window|title", "Other"), "Command plugin:window|title not allowed by ACL");
  // Labels are compared with their case, and the refusal text does not tell which part of the
  // origin failed to match.
  EXPECT_EQ(admit("plugin:window|title", "orvane"), "Command plugin:window|title not allowed by ACL");
  // The grant names the window, not the web view.
  EXPECT_EQ(admit("plugin:window|title", "Other", "Orvane"), "Command plugin:window|title not allowed by ACL");
  // Both labels match here, so the refusal comes from the page alone: the grants are for local
  // pages.
  EXPECT_EQ(admit("plugin:window|title", {"Orvane", "Orvane", fw::RemoteUrl{"https://example.com/"}}),
            "Command plugin:window|title not allowed by ACL");
}

TEST(AccessAuthority, RefusesUngrantedCommandsWithTheirName) {
  // Besides commands without a grant, the list holds a granted one in the wrong case,
  // "plugin:window|Title", and a bare "plugin:" prefix. Both must end in the ordinary refusal.
  for (const char* command :
       {"plugin:window|start_dragging", "plugin:window|set_title", "plugin:window|close", "plugin:opener|open_url",
        "plugin:fs|read_file", "plugin:webview|set_webview_zoom", "plugin:window|Title", "plugin:"}) {
    EXPECT_EQ(admit(command, "Orvane"), "Command " + std::string(command) + " not allowed by ACL");
  }
}

TEST(AccessAuthority, LetsTheProgramsOwnCommandsThroughWithoutALookUp) {
  // Called from "Other" on purpose: names without the "plugin:" prefix pass although no grant
  // names that window, so the authority does not enforce the window for them.
  for (const char* command : {"orvane_load", "orvane_save", "orvane_http_request", "orvane_http_cancel",
                              "orvane_open_auth", "orvane_delete"}) {
    EXPECT_EQ(admit(command, "Other"), std::nullopt) << command;
  }
}

TEST(GlobMatches, MatchesWholeLabels) {
  EXPECT_TRUE(fw::glob_matches("Orvane", "Orvane"));
  EXPECT_FALSE(fw::glob_matches("Orvane", "Orvane2"));
  EXPECT_FALSE(fw::glob_matches("Orvane", "Orva"));
  EXPECT_TRUE(fw::glob_matches("Orv*", "Orvane"));
  // The star takes "Orv" and the question mark takes the "n".
  EXPECT_TRUE(fw::glob_matches("*a?e", "Orvane"));
  EXPECT_FALSE(fw::glob_matches("*x*", "Orvane"));
}

namespace {

// Collects allowed commands only; denied ones are left out, and a command that several permissions
// allow counts once.
std::set<std::string> allowed_by(const std::vector<const fw::PermissionDef*>& permissions) {
  std::set<std::string> commands;
  for (const auto* permission : permissions)
    commands.insert(permission->allowed_commands.begin(), permission->allowed_commands.end());
  return commands;
}

}  // namespace

TEST(PermissionManifests, HoldTheGroupsWithTheirCounts) {
  const auto table = fw::permission_manifests();
  // Stops the test on a mismatch, because the std::next calls below would run past the end of a
  // shorter table.
  ASSERT_EQ(table.size(), 19u);
  EXPECT_EQ(table.begin()->first, "app-exit");
  EXPECT_EQ(std::next(table.begin(), 2)->first, "core");
  EXPECT_EQ(std::next(table.begin(), 3)->first, "core:app");
  std::size_t permissions = 0, sets = 0, defaults = 0, scopes = 0;
  for (const auto& [name, group] : table) {
    permissions += group.permissions.size();
    sets += group.permission_sets.size();
    defaults += group.default_set ? 1 : 0;
    for (const auto& [id, permission] : group.permissions) {
      EXPECT_EQ(id, permission.identifier);
      // Counts the entries of the scopes, not the permissions that have one.
      if (permission.allowed_scope) scopes += permission.allowed_scope->size();
    }
    // Within a group the allow- entries must come before the deny- ones: after the first deny-,
    // another allow- fails.
    bool seen_deny = false;
    for (const auto& [id, permission] : group.permissions) {
      if (id.starts_with("deny-")) seen_deny = true;
      if (id.starts_with("allow-")) {
        EXPECT_FALSE(seen_deny) << name << " " << id;
      }
    }
  }
  // These totals run over all groups, so adding or removing a permission in any manifest changes
  // them.
  EXPECT_EQ(permissions, 515u);
  EXPECT_EQ(sets, 151u);
  EXPECT_EQ(defaults, 19u);
  EXPECT_EQ(scopes, 149u);
  EXPECT_EQ(table.at("fs").permissions.size(), 136u);
  EXPECT_EQ(table.at("opener").permissions.size(), 7u);
  EXPECT_EQ(table.at("core:event").permissions.at("allow-emit-to").allowed_commands,
            std::vector<std::string>{"emit_to"});
  EXPECT_EQ(table.at("core:menu").permissions.at("deny-remove-at").denied_commands,
            std::vector<std::string>{"remove_at"});
}

TEST(PermissionManifests, ExpandDefaultSetsAsTheGrantsAssume) {
  const auto table = fw::permission_manifests();
  // An empty expansion means that granting the default set of these two plugins allows no command.
  EXPECT_TRUE(fw::expand_permission_set(table, "clipboard-manager", "default").empty());
  EXPECT_TRUE(fw::expand_permission_set(table, "global-shortcut", "default").empty());

  const auto fs = fw::expand_permission_set(table, "fs", "default");
  // The two "scope-" names are listed among the allowed commands like any other, while the loop
  // below checks that no permission in the set carries scope entries.
  EXPECT_EQ(allowed_by(fs),
            (std::set<std::string>{"mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                                   "read_text_file_lines_next", "exists", "scope-app-index", "scope-app-recursive"}));
  for (const auto* permission : fs) {
    EXPECT_TRUE(permission->denied_commands.empty());
    EXPECT_FALSE(permission->allowed_scope);
  }
}

// The grant table must be what the capability's permission sets expand to, not a second list.
TEST(AccessGrants, AreTheExpansionOfTheCoreDefaultSetForTheWindowOrvane) {
  // The macro must be a string literal for the path to join up. A file that cannot be opened reads
  // as empty text, which is not valid JSON.
  std::ifstream file(ORVANE_CONFIG_DIR "/capabilities/orvane.json");
  const auto capability = orvane::json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
  ASSERT_TRUE(capability.ok()) << capability.error;
  const auto& windows = capability.value.find("windows")->as_array();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].as_string(), orvane::kWindowLabel);
  const auto& sets = capability.value.find("permissions")->as_array();
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].as_string(), "core:default");

  const auto table = fw::permission_manifests();
  std::set<std::string> expected;
  // Expand per member so each command is keyed by the group that grants it.
  for (const auto& member : table.at("core").default_set->members) {
    // Cutting at the last colon turns "core:window:default" into the group "core:window". Dropping
    // "core:" then leaves "window", so the command title gets the key "plugin:window|title".
    const auto group = member.substr(0, member.rfind(':'));
    const auto short_name = group.substr(std::string("core:").size());
    for (const auto& command : allowed_by(fw::expand_permission_set(table, group, "default"))) {
      expected.insert("plugin:" + short_name + "|" + command);
    }
  }
  const auto grants = orvane::orvane_grants();
  std::set<std::string> granted;
  for (const auto& [key, list] : grants.allowed_commands) {
    granted.insert(key);
    // One grant per command, checked before list[0] is read.
    ASSERT_EQ(list.size(), 1u) << key;
    EXPECT_TRUE(std::holds_alternative<fw::LocalPage>(list[0].page));
    EXPECT_EQ(list[0].window_patterns, std::vector<std::string>{"Orvane"});
    EXPECT_TRUE(list[0].webview_patterns.empty());
    EXPECT_FALSE(list[0].scope_key);
  }
  EXPECT_EQ(granted, expected);
  // The comparison above would still hold if both sides lost the same commands; the fixed number
  // catches that.
  EXPECT_EQ(granted.size(), 88u);
  EXPECT_TRUE(grants.denied_commands.empty());
  EXPECT_FALSE(grants.application_command_check);
}
