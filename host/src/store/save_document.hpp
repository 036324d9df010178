// Writing a realm's whole document as a compare-and-swap on its revision.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure_texts.hpp"
#include "json/value.hpp"
#include "result.hpp"

namespace orvane::store {

inline constexpr const char* kInvalidDocument = "Invalid Orvane document or realm";
inline constexpr const char* kLedgerTooLarge = "Orvane ledger exceeds 64 MB; export history before continuing";
// The page's own volatile store refuses with the same text.
using failure_texts::kStorageConflict;
inline constexpr std::size_t kMaxKeyBytes = 2500;
inline constexpr std::size_t kMaxPayloadBytes = std::size_t{64} * 1024 * 1024;

// Stores the document under key when the stored revision equals expected (0: nothing stored yet)
// and answers the new revision, expected + 1. Any failure leaves the stored row as it was.
// size_hint, the length of the text the document came in, sizes the buffer it is written into.
Result<std::int64_t> save_document(sqlite3* connection, std::string_view key, std::int64_t expected,
                                   const json::Value& document, std::size_t size_hint = 0);

}  // namespace orvane::store
