#include "framework/platform/navigation_policy.hpp"

#include <string>

#include "framework/platform/webview.hpp"

namespace orvane::framework {

bool may_show_page(std::string_view address) {
  // With its path's slash: "orvane://localhost.example/" is another origin.
  static const std::string kOwnPages = std::string(kPageOrigin) + "/";
  return address.starts_with(kOwnPages);
}

}  // namespace orvane::framework
