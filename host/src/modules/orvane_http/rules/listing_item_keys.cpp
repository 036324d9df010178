/*
 * Walks a JSON value depth first and stops at the first refused object key. Only keys are judged,
 * never the strings held as values, and a scalar or an empty container passes.
 */
#include "modules/orvane_http/rules/listing_item_keys.hpp"

#include <array>
#include <string_view>

#include "credential_key_form.hpp"

namespace orvane::http {

namespace {

constexpr std::array<std::string_view, 6> kCredentialNames = {"token",   "secret",    "cookie",
                                                              "cookies", "setcookie", "authorization"};
constexpr std::array<std::string_view, 7> kCredentialSuffixes = {
    "password", "apikey", "accesstoken", "refreshtoken", "idtoken", "sessiontoken", "clientsecret"};
constexpr std::array<std::string_view, 3> kPrototypeNames = {"__proto__", "constructor", "prototype"};

// Credential words are compared with the key's normalised form: the names must match it whole, the
// suffixes only its end, so the form "tokens" passes while "myapikey" is refused. The '$' and
// prototype tests read the key as written, so those match exactly.
bool is_refused_key(std::string_view key) {
  const std::string form = credential_key_form(key);
  for (const auto name : kCredentialNames) {
    if (form == name) return true;
  }
  for (const auto suffix : kCredentialSuffixes) {
    if (std::string_view(form).ends_with(suffix)) return true;
  }
  if (key.starts_with('$')) return true;
  for (const auto name : kPrototypeNames) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace

// The recursion is as deep as the value's nesting, which the JSON reader bounds.
bool has_no_refused_keys(const json::Value& value) {
  if (value.is_array()) {
    for (const auto& element : value.as_array()) {
      if (!has_no_refused_keys(element)) return false;
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      if (is_refused_key(key) || !has_no_refused_keys(member)) return false;
    }
  }
  return true;
}

}  // namespace orvane::http
