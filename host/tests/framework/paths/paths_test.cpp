/*
 * Checks how the user data folder is chosen from the environment and how nested folders are
 * created for the owner alone. The tests work on the real process environment and a real temporary
 * folder, and put back or remove what they changed.
 */
#include "framework/paths/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fw = orvane::framework;

namespace {

// Puts an environment variable back when the scope ends. An empty optional means it was not set
// before, so it is unset rather than set to an empty string. Only the pointer to the name is kept,
// so the name must outlive the guard.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvGuard() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

int mode_of(const std::string& path) {
  // Zeroed first, so a failed stat yields mode 0 and the comparison with 0700 fails.
  struct stat info {};
  stat(path.c_str(), &info);
  return static_cast<int>(info.st_mode & 0777);
}

}  // namespace

TEST(UserDataDir, UsesAnAbsoluteXdgDataHomeElseTheHomeFolder) {
  EnvGuard data("XDG_DATA_HOME");
  EnvGuard home("HOME");
  setenv("XDG_DATA_HOME", "/x/data", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(fw::user_data_dir().value(), "/x/data");
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(fw::user_data_dir().value(), "/home/u/.local/share");
  unsetenv("HOME");
  EXPECT_EQ(fw::user_data_dir().error(), "unknown path");
}

TEST(CreatePrivateDirs, CreatesMissingFoldersPrivateAndReusesExistingOnes) {
  const auto root = std::filesystem::temp_directory_path() / ("orvane-paths-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  const std::string target = (root / "share" / "local.zarn.orvane.dev").string();
  EXPECT_TRUE(fw::create_private_dirs(target).ok());
  EXPECT_EQ(mode_of(target), 0700);
  EXPECT_EQ(mode_of((root / "share").string()), 0700);
  EXPECT_TRUE(fw::create_private_dirs(target).ok());

  std::ofstream(root / "file") << "x";
  EXPECT_EQ(fw::create_private_dirs((root / "file" / "sub").string()).error(), "Not a directory (os error 20)");
  EXPECT_EQ(fw::create_private_dirs((root / "file").string()).error(), "Not a directory (os error 20)");
  std::filesystem::remove_all(root);
}
