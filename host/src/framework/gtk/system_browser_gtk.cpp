#include "framework/platform/system_browser.hpp"

#include <gio/gio.h>

#include "unique_handle.hpp"

namespace orvane::framework {
namespace {

// For a refusal that came without an error of its own.
constexpr const char* kUnexplainedRefusal = "the system did not open the address";

}  // namespace

Result<> open_in_system_browser(const std::string& url) {
  GError* raw_error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error);
  const UniqueHandle<GError, g_error_free> error(raw_error);
  if (launched) return Done{};
  return Failure{error ? error->message : kUnexplainedRefusal};
}

}  // namespace orvane::framework
