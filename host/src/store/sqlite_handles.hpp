// Owners of SQLite's connection and statement handles.
#pragma once

#include <sqlite3.h>

#include "unique_handle.hpp"

namespace orvane::store {

using Connection = UniqueHandle<sqlite3, sqlite3_close>;
using Statement = UniqueHandle<sqlite3_stmt, sqlite3_finalize>;

}  // namespace orvane::store
