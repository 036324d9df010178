// Keeping credentials out of the ledger file: object keys that look like a credential's name.
#pragma once

#include <string_view>

#include "json/compact_rewriter.hpp"
#include "result.hpp"

namespace orvane::store {

inline constexpr const char* kCredentialFields = "Orvane document contains credential fields";

// Whether the key's normal form contains one of the credential key fragments (config/shared-constants.json).
bool is_credential_key(std::string_view key);

// Refuses a document holding such a key at any depth, as its reading marked with is_credential_key.
// Values are never examined.
Result<> reject_credential_fields(const json::CompactText& document);

}  // namespace orvane::store
