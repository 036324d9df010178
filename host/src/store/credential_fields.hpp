// Keeping credentials out of the ledger file: object keys that look like a credential's name.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"
#include "result.hpp"

namespace orvane::store {

inline constexpr const char* kCredentialFields = "Orvane document contains credential fields";

// Refuses a value holding, at any depth, an object key whose normal form contains token, password,
// secret, authorization, cookie or apikey. Values are never examined.
Result<> reject_credential_fields(const json::Value& value);

}  // namespace orvane::store
