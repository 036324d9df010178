/*
 * Parses the body and compares its structure with kSignInScopes, accepting the scopes in any
 * order. Syntax is settled first, because the scan for repeated keys relies on well-formed text.
 * Every fault gives the same plain false.
 */
#include "modules/orvane_http/rules/sign_in_start_body.hpp"

#include "json/reader.hpp"
#include "modules/orvane_http/rules/repeated_json_keys.hpp"

namespace orvane::http {

bool has_required_scopes(const std::array<std::string_view, 7>& required, const json::Array& elements) {
  for (const auto scope : required) {
    bool found = false;
    for (const auto& element : elements) {
      if (element.is_string() && element.as_string() == scope) found = true;
    }
    if (!found) return false;
  }
  return true;
}

bool is_sign_in_start_body(std::string_view body) {
  const auto parsed = json::parse(body);
  if (!parsed.ok() || has_repeated_json_key(body) || !parsed.value.is_object()) return false;
  const json::Value* scopes = parsed.value.find("scopes");
  if (!scopes || !scopes->is_array()) return false;
  if (parsed.value.as_object().size() != 1) return false;
  // Seven elements that cover seven different scopes leave no room for a duplicate, an extra or a
  // non-string.
  if (scopes->as_array().size() != kSignInScopes.size()) return false;
  return has_required_scopes(kSignInScopes, scopes->as_array());
}

}  // namespace orvane::http
