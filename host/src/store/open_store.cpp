#include "store/open_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "store/column_type_name.hpp"
#include "store/sql_batch.hpp"
#include "store/sql_error_text.hpp"

namespace orvane::store {
namespace {

// The ledger is readable by its owner only, whatever the umask; SQLite's journals take its mode.
constexpr mode_t kLedgerFileMode = 0600;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// COMMIT keeps the lock that BEGIN EXCLUSIVE took, because of the locking mode.
constexpr const char* kLockBatch = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;";
constexpr const char* kSchemaBatch =
    "CREATE TABLE IF NOT EXISTS orvane_state (\n"
    "                realm_key TEXT PRIMARY KEY, revision INTEGER NOT NULL CHECK(revision > 0), payload TEXT NOT NULL\n"
    "            ); PRAGMA user_version = 1;";
// SQLite as Debian builds it zeroes every page a transaction frees, which journals the whole old
// document and writes it again as zeros at every save: three times the document's bytes. FAST
// zeroes only where that costs no I/O of its own. It is the connection's, not the file's: the file
// and its journal stay as SQLite's defaults make them.
constexpr const char* kConnectionSettings = "PRAGMA secure_delete = FAST;";

Result<> migrate(sqlite3* connection) {
  if (auto begun = run_batch(connection, "BEGIN DEFERRED"); !begun) return begun;
  auto migrated = run_batch(connection, kSchemaBatch);
  if (migrated) migrated = run_batch(connection, "COMMIT");
  if (!migrated) roll_back_if_open(connection);
  return migrated;
}

}  // namespace

Result<std::int64_t> read_user_version(sqlite3* connection) {
  auto prepared = prepare(connection, "PRAGMA user_version");
  if (!prepared) return std::move(prepared).failure();
  sqlite3_stmt* statement = prepared.value().get();
  const int stepped = sqlite3_step(statement);
  if (stepped != SQLITE_ROW) return Failure{sql_error_text(connection, stepped)};
  if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER) return Failure{invalid_column_type(statement, 0)};
  return static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
}

Result<Connection> open_store(const std::string& path) {
  // Created here with its mode rather than by SQLite, which follows the umask. A path that cannot be
  // created is left to SQLite, whose message names the fault.
  if (const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLedgerFileMode); created >= 0) {
    ::close(created);
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags | SQLITE_OPEN_EXRESCODE, nullptr);
  Connection connection(raw);
  if (!connection) return Failure{path};
  if (opened != SQLITE_OK) {
    if ((opened & 0xFF) == SQLITE_CANTOPEN) return Failure{std::string(sqlite3_errmsg(raw)) + ": " + path};
    return Failure{sql_error_text(raw, opened)};
  }
  if (const int set = sqlite3_busy_timeout(raw, kBusyTimeoutMs); set != SQLITE_OK) {
    return Failure{sql_error_text(raw, set)};
  }
  if (!run_batch(raw, kLockBatch)) return Failure{kAlreadyOpen};
  auto version = read_user_version(raw);
  if (!version) return std::move(version).failure();
  const std::int64_t found = version.value();
  if (found > kSchemaVersion) return Failure{kNewerVersion};
  if (found == 0) {
    if (auto migrated = migrate(raw); !migrated) return std::move(migrated).failure();
  }
  if (auto set = run_batch(raw, kConnectionSettings); !set) return std::move(set).failure();
  return connection;
}

}  // namespace orvane::store
