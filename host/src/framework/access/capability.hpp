// Capabilities: which windows and web views, showing which pages, are given which permissions. The
// grant table the access authority checks is computed from them and the permission manifests.
#pragma once

#include <string>
#include <vector>

#include "framework/access/access_authority.hpp"
#include "framework/access/permission_manifests.hpp"

namespace orvane::framework {

struct Capability {
  PageOrigin page;                   // the program's own page, or a remote URL pattern
  std::vector<std::string> windows;  // label patterns
  std::vector<std::string> webviews;
  std::vector<std::string> permissions;  // "group:permission", or "group:set" for a set or "default"
};

// Each permission of each capability, sets expanded, grants its allowed commands and refuses its
// denied ones under "plugin:" + group + "|" + command, where a "core:" group goes by the rest of its
// name. A permission no manifest knows grants nothing.
GrantTable resolve_capabilities(const ManifestTable& manifests, const std::vector<Capability>& capabilities);

}  // namespace orvane::framework
