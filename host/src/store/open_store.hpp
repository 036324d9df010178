// Opening the ledger file once at start-up: exclusive lock for the life of the connection and the
// schema brought to its current version.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "result.hpp"
#include "store/sqlite_handles.hpp"

namespace orvane::store {

inline constexpr const char* kAlreadyOpen = "Orvane database is already open in another instance";
inline constexpr const char* kNewerVersion = "Orvane database was created by a newer version";
inline constexpr std::int64_t kSchemaVersion = 1;
inline constexpr int kBusyTimeoutMs = 500;

// The open connection, or the failure text; on failure the connection is already closed.
Result<Connection> open_store(const std::string& path);

// The file's schema version (SQLite's user_version).
Result<std::int64_t> read_user_version(sqlite3* connection);

}  // namespace orvane::store
