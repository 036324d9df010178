#include "store/credential_fields.hpp"

#include <string>

#include "credential_key_form.hpp"
#include "shared_constants.hpp"

namespace orvane::store {

bool is_credential_key(std::string_view key) {
  const std::string normal = credential_key_form(key);
  // The page refuses the same keys in what it stores and imports.
  for (std::string_view fragment : shared_constants::kCredentialKeyFragments) {
    if (normal.find(fragment) != std::string::npos) return true;
  }
  return false;
}

Result<> reject_credential_fields(const json::CompactText& document) {
  if (document.marked()) return Failure{kCredentialFields};
  return Done{};
}

}  // namespace orvane::store
