// The form in which object keys are compared with credential names, by the store and the gateway alike.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The key's ASCII letters and digits in their order, lower-cased; everything else is dropped,
// so "Access-Token" becomes "accesstoken".
std::string credential_key_form(std::string_view key);
// The same into form, which is cleared first; a scan over many keys reuses one buffer.
void credential_key_form(std::string_view key, std::string& form);

}  // namespace orvane
