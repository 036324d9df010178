/*
 * Reduces a key byte by byte to its comparison form; one overload wraps the other.
 */
#include "credential_key_form.hpp"

namespace orvane {

std::string credential_key_form(std::string_view key) {
  std::string form;
  credential_key_form(key, form);
  return form;
}

void credential_key_form(std::string_view key, std::string& form) {
  // Cleared before key is read, so key must not view form's own characters.
  form.clear();
  for (const char c : key) {
    if (c >= 'A' && c <= 'Z') {
      form.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      form.push_back(c);
    }
  }
}

}  // namespace orvane
