/*
 * Runs SQL text either as a batch, compiled and stepped piece by piece, or as one statement that
 * the caller binds and steps. Each raw handle gets its owner before the result code is looked at,
 * so early returns finalize it too.
 */
#include "store/sql_batch.hpp"

#include "store/sql_error_text.hpp"

namespace orvane::store {

Result<> run_batch(sqlite3* connection, std::string_view sql) {
  std::string_view remaining = sql;
  while (!remaining.empty()) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int prepared =
        sqlite3_prepare_v3(connection, remaining.data(), static_cast<int>(remaining.size()), 0, &raw, &tail);
    Statement statement(raw);
    if (prepared != SQLITE_OK) return Failure{sql_error_text(connection, prepared, remaining)};
    // SQLITE_OK without a statement means that only whitespace or comments were left.
    if (!statement) break;
    const int stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) return Failure{sql_error_text(connection, stepped)};
    // tail points into the same text, just past the statement that ran.
    remaining.remove_prefix(static_cast<std::size_t>(tail - remaining.data()));
  }
  return Done{};
}

Result<Statement> prepare(sqlite3* connection, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()), 0, &raw, nullptr);
  Statement statement(raw);
  if (prepared != SQLITE_OK) return Failure{sql_error_text(connection, prepared, sql)};
  return statement;
}

int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void roll_back_if_open(sqlite3* connection) {
  // Autocommit is off only inside a transaction. SQLite ends the transaction itself on some
  // errors, and a ROLLBACK would then fail.
  if (sqlite3_get_autocommit(connection) == 0) static_cast<void>(run_batch(connection, "ROLLBACK"));
}

}  // namespace orvane::store
