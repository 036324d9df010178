#include "store/credential_fields.hpp"

#include <array>
#include <string>

#include "credential_key_form.hpp"

namespace orvane::store {
namespace {

constexpr std::array<std::string_view, 6> kCredentialFragments = {"token",         "password", "secret",
                                                                  "authorization", "cookie",   "apikey"};

}  // namespace

bool is_credential_key(std::string_view key) {
  const std::string normal = credential_key_form(key);
  for (std::string_view fragment : kCredentialFragments) {
    if (normal.find(fragment) != std::string::npos) return true;
  }
  return false;
}

Result<> reject_credential_fields(const json::CompactText& document) {
  if (document.marked()) return Failure{kCredentialFields};
  return Done{};
}

}  // namespace orvane::store
