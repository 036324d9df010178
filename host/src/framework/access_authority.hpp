// The command-access authority: every "plugin:" call passes it before any handler runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/permission_manifests.hpp"

namespace orvane::framework {

struct CommandGrant {
  bool local = true;                          // from the program's own page; remote grants carry a URL pattern
  std::string remote_url;
  std::vector<std::string> window_patterns;   // glob patterns matched against the whole label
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
  bool local = true;  // the call came from the program's own page
};

class AccessAuthority {
 public:
  AccessAuthority(ManifestTable manifests, GrantTable grants);

  // Nothing when the call may go on to its handler, else the refusal text.
  std::optional<std::string> admit(std::string_view command, const CallOrigin& origin) const;

  const ManifestTable& manifests() const { return manifests_; }
  const GrantTable& grants() const { return grants_; }

 private:
  ManifestTable manifests_;
  GrantTable grants_;
};

// Whether label matches a glob pattern ("*" any run, "?" one character) as a whole.
bool glob_matches(std::string_view pattern, std::string_view label);

}  // namespace orvane::framework
