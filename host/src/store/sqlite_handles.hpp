// Owners of SQLite's connection, statement and blob handles.
#pragma once

#include <sqlite3.h>

#include "unique_handle.hpp"

namespace orvane::store {

using Connection = UniqueHandle<sqlite3, sqlite3_close>;
using Statement = UniqueHandle<sqlite3_stmt, sqlite3_finalize>;
using Blob = UniqueHandle<sqlite3_blob, sqlite3_blob_close>;

}  // namespace orvane::store
