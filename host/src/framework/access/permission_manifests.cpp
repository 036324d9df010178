/*
 * Builds the table of command groups and turns a permission identifier into the single permissions
 * it stands for. Ordinary groups come from a list of commands, from which allow and deny
 * permissions are generated; core, opener and fs are put together by hand. Sets hold only member
 * names, which are looked up when an identifier is expanded, so groups can be added in any order
 * and a name that resolves to nothing is dropped without an error. Expansion returns pointers into
 * the table, which must therefore outlive the result.
 */
#include "framework/access/permission_manifests.hpp"

#include <cctype>
#include <string_view>

namespace orvane::framework {
namespace {

constexpr std::string_view kDefaultSet = "default";

struct GroupSource {
  const char* name;
  std::vector<std::string> commands;  // each gets its ordinary allow/deny pair
  // Names of generated permissions, so hyphenated ("allow-exit-app"), not command names; an empty
  // list still yields a default set, one that expands to nothing.
  std::vector<std::string> default_members;
};

// "allow-" + command with "_" written "-", allowing exactly the command; "deny-" likewise.
void add_ordinary_pair(PermissionGroup& group, const std::string& command) {
  std::string kebab = command;
  for (char& c : kebab) {
    if (c == '_') c = '-';
  }
  // read_text becomes "allow-read-text" in the identifier, while the command list keeps read_text,
  // since grants are keyed by the command's own spelling. Assigning replaces an entry of the same
  // name, so adjustments to a generated pair have to come afterwards.
  group.permissions["allow-" + kebab] = {"allow-" + kebab, {command}, {}, std::nullopt};
  group.permissions["deny-" + kebab] = {"deny-" + kebab, {}, {command}, std::nullopt};
}

void set_default(PermissionGroup& group, std::vector<std::string> members) {
  group.default_set = PermissionBundle{std::string(kDefaultSet), "", std::move(members)};
}

PermissionGroup ordinary_group(const GroupSource& source) {
  PermissionGroup group;
  for (const auto& command : source.commands) add_ordinary_pair(group, command);
  set_default(group, source.default_members);
  return group;
}

// The list is built on the first call and shared from then on; as a local static it is initialized
// once even when threads race for it. A default list should name permissions its command list
// generates: for core:event, emit_to yields "allow-emit-to". A command absent from the default
// list, such as create in core:window, has to be granted by its own permission.
const std::vector<GroupSource>& ordinary_groups() {
  // Packed by hand: the formatter would spread the longer name lists one name a line.
  // clang-format off
  static const std::vector<GroupSource> groups{
      {"app-exit", {"exit_app"}, {"allow-exit-app"}},
      {"clipboard-manager", {"clear", "read_image", "read_text", "write_html", "write_image", "write_text"}, {}},
      {"core:app",
       {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers", "identifier", "name",
        "register_listener", "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
        "shell_version", "version"},
       {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
        "allow-register-listener", "allow-remove-listener"}},
      {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"from_bytes", "from_path", "new", "rgba", "size"},
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
        "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"},
       {"allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at", "allow-items",
        "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu", "allow-set-as-window-menu",
        "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp", "allow-is-checked",
        "allow-set-checked", "allow-set-icon"}},
      {"core:path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
        "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"close"}, {"allow-close"}},
      {"core:tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
       {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
        "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
        "allow-set-show-menu-on-left-click"}},
      {"core:webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
        "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize", "set_webview_background_color",
        "set_webview_focus", "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
        "webview_hide", "webview_position", "webview_show", "webview_size"},
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
      {"core:window",
       {"available_monitors", "center", "close", "create", "current_monitor", "cursor_position", "destroy",
        "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
        "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
        "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
        "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
        "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
        "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
        "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
        "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow",
        "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
        "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging",
        "theme", "title", "toggle_maximize", "unmaximize", "unminimize"},
       {"allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
        "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized", "allow-is-maximized",
        "allow-is-focused", "allow-is-decorated", "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable",
        "allow-is-closable", "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor",
        "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position",
        "allow-theme", "allow-is-always-on-top", "allow-internal-toggle-maximize"}},
      {"dialog",
       {"ask", "confirm", "message", "open", "save"},
       {"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"}},
      {"global-shortcut", {"is_registered", "register", "register_all", "unregister", "unregister_all"}, {}},
      {"http",
       {"fetch", "fetch_cancel", "fetch_read_body", "fetch_send"},
       {"allow-fetch", "allow-fetch-cancel", "allow-fetch-read-body", "allow-fetch-send"}},
      {"process", {"exit", "restart"}, {"allow-exit", "allow-restart"}},
      {"updater",
       {"check", "download", "download_and_install", "install"},
       {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}},
  };
  // clang-format on
  return groups;
}

// This group has no commands of its own, only a default set that fans out to other groups. For
// "core:default", expand_permission finds group core and its default set; expand_into then splits
// the member "core:path:default" at its last colon into group core:path and set default, and adds
// that group's default permissions.
PermissionGroup core_group() {
  PermissionGroup group;
  set_default(group, {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                      "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                      "core:tray:default"});
  return group;
}

PermissionGroup opener_group() {
  PermissionGroup group;
  for (const char* command : {"open_path", "open_url", "reveal_item_in_dir"}) add_ordinary_pair(group, command);
  // Carries a scope and no commands, so resolve_capabilities adds no grant for it; the URL
  // patterns are reached through the permission's allowed_scope.
  group.permissions["allow-default-urls"] = {
      "allow-default-urls",
      {},
      {},
      std::vector<ScopeEntry>{{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}}};
  // open_path is left out of the default set, so a capability that wants it must name
  // "opener:allow-open-path".
  set_default(group, {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  return group;
}

// Assembles the group in layers: a pair for each command, then permissions covering several
// commands, then scopes for each folder, then sets that mostly join one command permission with
// one scope. Sets refer to the earlier layers by name, so renaming a permission means changing the
// sets that list it too.
PermissionGroup fs_group() {
  PermissionGroup group;
  const std::vector<std::string> commands{"copy_file",
                                          "create",
                                          "exists",
                                          "fstat",
                                          "ftruncate",
                                          "lstat",
                                          "mkdir",
                                          "open",
                                          "read",
                                          "read_dir",
                                          "read_file",
                                          "read_text_file",
                                          "read_text_file_lines",
                                          "read_text_file_lines_next",
                                          "remove",
                                          "rename",
                                          "seek",
                                          "size",
                                          "stat",
                                          "truncate",
                                          "unwatch",
                                          "watch",
                                          "write",
                                          "write_file",
                                          "write_text_file"};
  for (const auto& command : commands) add_ordinary_pair(group, command);
  // Must follow the loop above, which would otherwise overwrite these lists. The allow permission
  // now covers two commands, while "deny-read-text-file-lines" still covers one.
  group.permissions["allow-read-text-file-lines"].allowed_commands = {"read_text_file_lines",
                                                                      "read_text_file_lines_next"};
  group.permissions["allow-write-file"].allowed_commands = {"write_file", "open", "write"};

  // These become permissions, not sets: each list goes straight into allowed_commands without
  // expansion, so commands are spelt with underscores here.
  const std::vector<std::pair<std::string, std::vector<std::string>>> bundles{
      {"read-all",
       {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
        "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"}},
      {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
      {"read-files",
       {"read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "seek",
        "stat", "lstat", "fstat", "exists"}},
      {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
      {"write-all",
       {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
        "write_text_file"}},
      {"write-files",
       {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file", "write_text_file"}},
      {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
      {"read-app-specific-dirs-recursive",
       {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "exists",
        "scope-app-recursive"}},
  };
  for (const auto& [identifier, allowed] : bundles)
    group.permissions[identifier] = {identifier, allowed, {}, std::nullopt};
  for (const char* identifier : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) {
    group.permissions[identifier] = {identifier, {}, {}, std::nullopt};
  }

  const std::vector<std::string> locations{"appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
                                           "cache",    "config",    "data",    "desktop",      "document", "download",
                                           "exe",      "font",      "home",    "localdata",    "log",      "picture",
                                           "public",   "resource",  "runtime", "temp",         "template", "video"};
  // Scope permissions have an allowed_scope but no commands, so on their own they grant no
  // command; the sets below pair them with a permission that does.
  auto add_scope = [&](const std::string& identifier, std::vector<ScopeEntry> entries) {
    group.permissions[identifier] = {identifier, {}, {}, std::move(entries)};
  };
  for (const auto& location : locations) {
    std::string variable = "$";
    // std::toupper is defined only for EOF and values an unsigned char can hold, hence the cast.
    // The location appdata gives "$APPDATA".
    for (char c : location) variable += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    add_scope("scope-" + location, {{"path", variable}, {"path", variable + "/*"}});
    add_scope("scope-" + location + "-index", {{"path", variable}});
    add_scope("scope-" + location + "-recursive", {{"path", variable}, {"path", variable + "/**"}});
  }
  // The app scopes gather five folders under one name: "scope-app" and "scope-app-recursive" get
  // ten entries each, "scope-app-index" five.
  std::vector<ScopeEntry> app, app_index, app_recursive;
  for (const char* variable : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    app.insert(app.end(), {{"path", variable}, {"path", std::string(variable) + "/*"}});
    app_index.push_back({"path", variable});
    app_recursive.insert(app_recursive.end(), {{"path", variable}, {"path", std::string(variable) + "/**"}});
  }
  add_scope("scope-app", app);
  add_scope("scope-app-index", app_index);
  add_scope("scope-app-recursive", app_recursive);

  // "app" is added only for the sets, since its scopes cover five folders and cannot come from the
  // loop above, which makes one variable per location.
  std::vector<std::string> all_locations{"app"};
  all_locations.insert(all_locations.end(), locations.begin(), locations.end());
  auto add_set = [&](const std::string& identifier, std::vector<std::string> members) {
    group.permission_sets[identifier] = {identifier, "", std::move(members)};
  };
  // Each of the 25 locations gets six sets, 150 in all. For home, "allow-home-read" holds
  // "read-all" and "scope-home"; "allow-home-meta" uses the index scope instead, which lists the
  // folder and no pattern for its contents. A new location needs its three scopes as well, or its
  // sets would expand to the command permission alone.
  for (const auto& l : all_locations) {
    add_set("allow-" + l + "-meta", {"read-meta", "scope-" + l + "-index"});
    add_set("allow-" + l + "-meta-recursive", {"read-meta", "scope-" + l + "-recursive"});
    add_set("allow-" + l + "-read", {"read-all", "scope-" + l});
    add_set("allow-" + l + "-read-recursive", {"read-all", "scope-" + l + "-recursive"});
    add_set("allow-" + l + "-write", {"write-all", "scope-" + l});
    add_set("allow-" + l + "-write-recursive", {"write-all", "scope-" + l + "-recursive"});
  }
  add_set("deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
  set_default(group, {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
  return group;
}

// Appends the set's permissions to out depth first, in member order, and keeps duplicates when two
// members lead to the same permission. Members without a colon are looked up in group_name, so
// each recursive call passes the group that owns the nested set. Visited sets are not tracked: a
// set must not contain itself, directly or through others, or the recursion would not end.
void expand_into(const ManifestTable& table, const std::string& group_name, const PermissionBundle& set,
                 std::vector<GroupPermission>& out) {
  const auto group = table.find(group_name);
  if (group == table.end()) return;
  for (const auto& member : set.members) {
    // "group:set" names a set of another group; the group's own name may hold ":" itself.
    if (const auto colon = member.rfind(':'); colon != std::string::npos) {
      const std::string other = member.substr(0, colon);
      const std::string set_name = member.substr(colon + 1);
      const auto target = table.find(other);
      if (target == table.end()) continue;
      // Across groups only sets are looked up, so a member such as "fs:allow-open" would add
      // nothing; a single permission has to belong to the set's own group.
      if (set_name == kDefaultSet && target->second.default_set) {
        expand_into(table, other, *target->second.default_set, out);
      } else if (auto found = target->second.permission_sets.find(set_name);
                 found != target->second.permission_sets.end()) {
        expand_into(table, other, found->second, out);
      }
      continue;
    }
    // A permission is tried before a set here, while expand_permission tries sets first, so a name
    // used for both would resolve differently in the two places.
    if (auto permission = group->second.permissions.find(member); permission != group->second.permissions.end()) {
      out.push_back({group_name, &permission->second});
    } else if (auto nested = group->second.permission_sets.find(member);
               nested != group->second.permission_sets.end()) {
      expand_into(table, group_name, nested->second, out);
    }
  }
}

}  // namespace

// Returns a fresh table by value on each call. Keys are full group names, so "core" and "core:app"
// are separate entries, not parent and child.
ManifestTable permission_manifests() {
  ManifestTable table;
  for (const auto& source : ordinary_groups()) table[source.name] = ordinary_group(source);
  table["core"] = core_group();
  table["opener"] = opener_group();
  table["fs"] = fs_group();
  return table;
}

std::vector<GroupPermission> expand_permission(const ManifestTable& table, const std::string& identifier) {
  std::vector<GroupPermission> out;
  // Splitting at the last colon turns "core:window:allow-close" into group core:window and name
  // allow-close; the first colon would give group core and the unknown name "window:allow-close".
  const auto colon = identifier.rfind(':');
  if (colon == std::string::npos) return out;
  const std::string group = identifier.substr(0, colon);
  const std::string name = identifier.substr(colon + 1);
  const auto found = table.find(group);
  if (found == table.end()) return out;
  // A group without a default set falls through, and "default" is then tried as an ordinary name.
  if (name == kDefaultSet && found->second.default_set) {
    expand_into(table, group, *found->second.default_set, out);
  } else if (auto named = found->second.permission_sets.find(name); named != found->second.permission_sets.end()) {
    expand_into(table, group, named->second, out);
  } else if (auto permission = found->second.permissions.find(name); permission != found->second.permissions.end()) {
    out.push_back({group, &permission->second});
  }
  return out;
}

std::vector<const PermissionDef*> expand_permission_set(const ManifestTable& table, const std::string& group,
                                                        const std::string& set) {
  const auto found = table.find(group);
  // expand_permission would also accept a single permission's name, so names that are not sets are
  // turned away first: "allow-open" in fs gives an empty list. "default" needs its own test
  // because the default set is not stored in permission_sets.
  if (found == table.end() || (set != kDefaultSet && !found->second.permission_sets.contains(set))) return {};
  const std::string identifier = group + ":" + set;
  std::vector<const PermissionDef*> out;
  for (const auto& entry : expand_permission(table, identifier)) out.push_back(entry.permission);
  return out;
}

}  // namespace orvane::framework
