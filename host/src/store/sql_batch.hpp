// Running SQL on the store's connection: batches of statements and prepared single statements.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "result.hpp"
#include "store/sqlite_handles.hpp"

namespace orvane::store {

// Runs each statement of the text in turn, stepping it once and ignoring any row; the first
// failure ends the batch with its SQL error text and leaves the statements before it done.
Result<> run_batch(sqlite3* connection, std::string_view sql);

// Compiles one statement for a single use.
Result<Statement> prepare(sqlite3* connection, std::string_view sql);

// Binds text as UTF-8 to the parameter at index, without a copy: it must outlive the statement's
// use of it. Answers SQLite's result code.
int bind_text(sqlite3_stmt* statement, int index, std::string_view text);

// Runs ROLLBACK when the connection is still inside a transaction; its own failure is ignored.
void roll_back_if_open(sqlite3* connection);

}  // namespace orvane::store
