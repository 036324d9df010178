/*
 * Finds the per-user base folders from the environment and creates folder chains that only their
 * owner can enter. The lookups create nothing, and failures come back as a Result.
 */
#include "framework/paths/paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "framework/errors/errors.hpp"

namespace orvane::framework {
namespace {

constexpr mode_t kPrivateDirMode = 0700;

Result<std::string> xdg_dir(const char* variable, const char* home_fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return std::string(value);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::string(home) + "/" + home_fallback;
  }
  return Failure{std::string(kUnknownPath)};
}

}  // namespace

Result<std::string> user_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
Result<std::string> user_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

Result<> create_private_dirs(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/a/b" makes "/a", then "/a/b" once find
  // returns npos.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = at == std::string::npos ? path : path.substr(0, at);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), kPrivateDirMode) != 0 && errno != EEXIST) {
      return Failure{os_error_text(errno)};
    }
    if (at == std::string::npos) break;
  }
  // mkdir gives EEXIST for a plain file too, so the end of the path must still prove to be a
  // directory.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Failure{os_error_text(errno)};
  if (!S_ISDIR(info.st_mode)) return Failure{os_error_text(ENOTDIR)};
  return Done{};
}

}  // namespace orvane::framework
