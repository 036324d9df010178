// Reading the document stored under a realm key.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"
#include "store/stored_document.hpp"

namespace orvane::store {

struct StoredRow {
  std::int64_t revision = 0;
  std::string payload;
  bool compact = false;  // the payload is already in the writer's compact form
};

// The row under key, nothing when no row holds it, or the failure text.
Result<std::optional<StoredRow>> read_stored_row(sqlite3_stmt* statement, std::string_view key);

// The stored document, nothing when no row holds the key, or the failure text. A payload in the
// writer's compact form is answered as it is stored, read straight into the answer; any other is
// read and written out again.
Result<std::optional<StoredDocument>> load_document(sqlite3* connection, std::string_view key);

}  // namespace orvane::store
