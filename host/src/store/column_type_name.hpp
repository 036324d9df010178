// Names of SQLite's storage classes in the store's column failure texts.
#pragma once

#include <sqlite3.h>

#include <string>

namespace orvane::store {

// "Invalid column type ", the stored type, " at index: ", the index, ", name: " and the column's name.
std::string invalid_column_type(sqlite3_stmt* statement, int index);

}  // namespace orvane::store
