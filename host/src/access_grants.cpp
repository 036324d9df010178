/*
 * Turns the embedded capability text into the grant table. The text is parsed, checked for shape
 * and reduced to lists of window, webview and permission names, which are then resolved against
 * the permission manifests. A value of the wrong type throws instead of being skipped, so a
 * damaged file yields no table at all.
 */
#include "access_grants.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "capability_files.hpp"
#include "framework/access/capability.hpp"
#include "framework/access/permission_manifests.hpp"
#include "json/reader.hpp"

namespace orvane {
namespace {

constexpr std::string_view kDamaged = "the embedded capability file is damaged: ";

[[noreturn]] void damaged(std::string_view why) { throw std::runtime_error(std::string(kDamaged) + std::string(why)); }

// An absent key gives an empty list; a present one must be an array of texts, whose order and
// duplicates are kept.
std::vector<std::string> texts(const json::Value& object, std::string_view key) {
  std::vector<std::string> out;
  const json::Value* list = object.find(key);
  if (!list) return out;
  if (!list->is_array()) damaged(std::string(key) + " is not a list");
  for (const auto& item : list->as_array()) {
    if (!item.is_string()) damaged(std::string(key) + " holds a value that is not a text");
    out.push_back(item.as_string());
  }
  return out;
}

// The capability of the program's own page ("local", true unless the file says otherwise); the
// authority admits no call from another page, so a file for other pages grants nothing.
std::vector<framework::Capability> read_capability(std::string_view text) {
  const auto parsed = json::parse(text);
  if (!parsed.ok()) damaged(parsed.error);
  if (!parsed.value.is_object()) damaged("not an object");
  const json::Value& file = parsed.value;
  const json::Value* local = file.find("local");
  if (local && !local->is_boolean()) damaged("local is not true or false");
  // An explicit false returns before the three lists are looked at, so a wrong type in them goes
  // unreported then.
  if (local && !local->as_boolean()) return {};
  framework::Capability capability;
  capability.windows = texts(file, "windows");
  capability.webviews = texts(file, "webviews");
  capability.permissions = texts(file, "permissions");
  return {capability};
}

}  // namespace

framework::GrantTable orvane_grants() {
  return framework::resolve_capabilities(framework::permission_manifests(), read_capability(capability_files::kOrvane));
}

}  // namespace orvane
