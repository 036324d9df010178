// The path service: per-user folders named after the application identifier.
#pragma once

#include <string>

namespace orvane::framework {

// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share; error "unknown path" without either.
struct PathResult {
  std::string path;
  std::string error;
  bool ok() const { return error.empty(); }
};
PathResult user_data_dir();
PathResult user_cache_dir();

// Creates path and every missing parent with mode 0700; an existing folder is fine. Returns the
// system's error text, empty on success.
std::string create_private_dirs(const std::string& path);

}  // namespace orvane::framework
