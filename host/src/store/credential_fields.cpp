#include "store/credential_fields.hpp"

#include <array>
#include <vector>

#include "credential_key_form.hpp"

namespace orvane::store {
namespace {

constexpr std::array<std::string_view, 6> kCredentialFragments = {"token",         "password", "secret",
                                                                  "authorization", "cookie",   "apikey"};

bool is_credential_key(std::string_view key, std::string& normal) {
  credential_key_form(key, normal);
  for (std::string_view fragment : kCredentialFragments) {
    if (normal.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

Result<> reject_credential_fields(const json::Value& value) {
  // Depth first with a stack of our own, so no nesting can exhaust the call stack.
  std::vector<const json::Value*> pending = {&value};
  std::string normal;
  while (!pending.empty()) {
    const json::Value* current = pending.back();
    pending.pop_back();
    if (current->is_array()) {
      const auto& elements = current->as_array();
      for (auto element = elements.rbegin(); element != elements.rend(); ++element) pending.push_back(&*element);
    } else if (current->is_object()) {
      const auto& members = current->as_object();
      for (const auto& [key, member] : members) {
        if (is_credential_key(key, normal)) return Failure{kCredentialFields};
      }
      for (auto member = members.rbegin(); member != members.rend(); ++member) pending.push_back(&member->second);
    }
  }
  return Done{};
}

}  // namespace orvane::store
