/*
 * Builds the failure text for a column of an unexpected type, such as "Invalid column type Null at
 * index: 1, name: payload".
 */
#include "store/column_type_name.hpp"

namespace orvane::store {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

// The statement must stand on a row, its column not yet converted, or SQLite's type answer is
// undefined.
std::string invalid_column_type(sqlite3_stmt* statement, int index) {
  return std::string("Invalid column type ") + type_name(sqlite3_column_type(statement, index)) +
         " at index: " + std::to_string(index) + ", name: " + sqlite3_column_name(statement, index);
}

}  // namespace orvane::store
