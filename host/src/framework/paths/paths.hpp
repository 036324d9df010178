// The path service: per-user folders named after the application identifier.
#pragma once

#include <string>

#include "result.hpp"

namespace orvane::framework {

// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share; failure "unknown path" without either.
Result<std::string> user_data_dir();
Result<std::string> user_cache_dir();

// Creates path and every missing parent with mode 0700; an existing folder is fine. The failure
// holds the system's error text.
Result<> create_private_dirs(const std::string& path);

}  // namespace orvane::framework
