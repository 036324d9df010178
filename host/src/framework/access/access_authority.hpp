// The command-access authority: every "plugin:" call passes it before any handler runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/access/permission_manifests.hpp"
#include "result.hpp"

namespace orvane::framework {

// What every command name of a plugin starts with: "plugin:" + plugin + "|" + command.
inline constexpr std::string_view kPluginPrefix = "plugin:";

// The page a call comes from, or a grant is for: the program's own page, or a page elsewhere (for a
// grant, a pattern of such pages' URLs).
struct LocalPage {
  friend bool operator==(const LocalPage&, const LocalPage&) = default;
};
struct RemoteUrl {
  std::string url;
  friend bool operator==(const RemoteUrl&, const RemoteUrl&) = default;
};
using PageOrigin = std::variant<LocalPage, RemoteUrl>;

struct CommandGrant {
  PageOrigin page;
  std::vector<std::string> window_patterns;  // glob patterns matched against the whole label
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_key;
};

struct GrantTable {
  std::map<std::string, std::vector<CommandGrant>> allowed_commands;  // key "plugin:" + group + "|" + command
  std::map<std::string, std::vector<CommandGrant>> denied_commands;
  bool application_command_check = false;
};

struct CallOrigin {
  std::string_view window_label;
  std::string_view webview_label;
  PageOrigin page;
};

class AccessAuthority {
 public:
  AccessAuthority(ManifestTable manifests, GrantTable grants);

  // Done when the call may go on to its handler, else the refusal.
  Result<> admit(std::string_view command, const CallOrigin& origin) const;

  const ManifestTable& manifests() const { return manifests_; }

 private:
  ManifestTable manifests_;
  GrantTable grants_;
};

// Whether label matches a glob pattern ("*" any run, "?" one character) as a whole.
bool glob_matches(std::string_view pattern, std::string_view label);

}  // namespace orvane::framework
