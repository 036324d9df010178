/*
 * Builds the text for a failed SQLite call from the connection's latest error, so it has to run
 * before another call on that connection replaces the error.
 */
#include "store/sql_error_text.hpp"

namespace orvane::store {

std::string sql_error_text(sqlite3* connection, int result_code, std::optional<std::string_view> compiling) {
  std::string text =
      sqlite3_extended_errcode(connection) == result_code ? sqlite3_errmsg(connection) : sqlite3_errstr(result_code);
  if (compiling && result_code == SQLITE_ERROR) {
    const int offset = sqlite3_error_offset(connection);
    // A negative offset means that SQLite knows no position for this error.
    if (offset >= 0) {
      text += " in ";
      text += *compiling;
      text += " at offset ";
      text += std::to_string(offset);
    }
  }
  return text;
}

}  // namespace orvane::store
