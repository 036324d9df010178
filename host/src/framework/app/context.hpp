// The application context: what the program fixes at build time and the framework reads at start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane::framework {

class AssetTable;
class AccessAuthority;

struct Config {
  std::string product_name;
  std::string identifier;
  std::string content_security_policy;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

// Straight-alpha RGBA, rows top to bottom, no padding.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct Context {
  Config config;
  PackageInfo package;
  Icon default_icon;
  std::shared_ptr<const AssetTable> assets;
  std::shared_ptr<const AccessAuthority> authority;
};

}  // namespace orvane::framework
