// The text the store reports for a failed SQLite call.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvane::store {

// SQLite's message for the failure (the result code's own text when the connection by then reports
// another error). For a plain SQLITE_ERROR while compiling, where SQLite names a position, the
// message is followed by " in ", the SQL being compiled, " at offset " and that byte position.
std::string sql_error_text(sqlite3* connection, int result_code, std::optional<std::string_view> compiling = {});

}  // namespace orvane::store
