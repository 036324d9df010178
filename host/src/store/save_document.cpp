/*
 * Writes a realm's document to its row in one transaction, succeeding only when the stored
 * revision is still the one the caller expects. save_document first makes the checks that need no
 * database and builds the compact payload, then has swap_row issue the update or insert between
 * BEGIN and COMMIT. The number of changed rows decides the outcome: exactly one is committed, any
 * other count is rolled back and answered as a conflict.
 */
#include "store/save_document.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "json/writer.hpp"
#include "store/credential_fields.hpp"
#include "store/large_text.hpp"
#include "store/sql_batch.hpp"
#include "store/sql_error_text.hpp"

namespace orvane::store {
namespace {

// The revision test is part of the WHERE clause, so comparing and writing are one statement. A row
// at another revision matches nothing and shows up as zero changed rows.
constexpr const char* kUpdateRow =
    "UPDATE orvane_state SET revision = revision + 1, payload = ?1 WHERE realm_key = ?2 AND revision = ?3";
// OR IGNORE turns a uniqueness clash into zero changed rows instead of an SQL error, so it too is
// answered as a conflict.
constexpr const char* kInsertRow =
    "INSERT OR IGNORE INTO orvane_state(realm_key, revision, payload) VALUES (?1, 1, ?2)";
constexpr std::uint64_t kDocumentVersion = 1;
constexpr std::array<std::string_view, 6> kArrayMembers = {"jobs",     "valuations", "alerts",
                                                           "attempts", "snapshots",  "history"};

// Checks the envelope only; what the arrays and the inventory hold is not looked at. The realmKey
// inside must equal the key of the row, so that a document cannot be filed under another realm.
bool has_outer_shape(const json::Value& document, std::string_view key) {
  if (!document.is_object()) return false;
  const json::Value* version = document.find("version");
  if (version == nullptr || version->as_uint64() != kDocumentVersion) return false;
  const json::Value* realm_key = document.find("realmKey");
  if (realm_key == nullptr || !realm_key->is_string() || realm_key->as_string() != key) return false;
  const json::Value* inventory = document.find("inventory");
  if (inventory == nullptr || !inventory->is_object()) return false;
  for (std::string_view name : kArrayMembers) {
    const json::Value* member = document.find(name);
    if (member == nullptr || !member->is_array()) return false;
  }
  return true;
}

// Compiles, binds and steps the compare-and-swap statement; answers the number of rows it changed.
Result<std::int64_t> swap_row(sqlite3* connection, std::string_view key, std::int64_t expected,
                              const std::string& payload) {
  auto prepared = prepare(connection, expected > 0 ? kUpdateRow : kInsertRow);
  if (!prepared) return std::move(prepared).failure();
  sqlite3_stmt* statement = prepared.value().get();
  int bound = SQLITE_OK;
  if (expected > 0) {
    // The two statements number their parameters differently: payload comes first in the update,
    // the key first in the insert. Nothing is copied, so payload and key must live until the
    // statement is finalized, which happens when this function returns.
    bound = bind_text(statement, 1, payload);
    if (bound == SQLITE_OK) bound = bind_text(statement, 2, key);
    if (bound == SQLITE_OK) bound = sqlite3_bind_int64(statement, 3, expected);
  } else {
    bound = bind_text(statement, 1, key);
    if (bound == SQLITE_OK) bound = bind_text(statement, 2, payload);
  }
  if (bound != SQLITE_OK) return Failure{sql_error_text(connection, bound)};
  if (const int stepped = sqlite3_step(statement); stepped != SQLITE_DONE) {
    return Failure{sql_error_text(connection, stepped)};
  }
  return static_cast<std::int64_t>(sqlite3_changes64(connection));
}

}  // namespace

Result<std::int64_t> save_document(sqlite3* connection, std::string_view key, std::int64_t expected,
                                   const json::Value& document, std::size_t size_hint) {
  if (auto checked = reject_credential_fields(document); !checked) return std::move(checked).failure();
  // A revision at the 64-bit maximum has no successor: SQLite would store revision + 1 as a float
  // and every later load of the realm would fail.
  if (key.size() > kMaxKeyBytes || expected < 0 || expected == std::numeric_limits<std::int64_t>::max()) {
    return Failure{kInvalidDocument};
  }
  if (!has_outer_shape(document, key)) return Failure{kInvalidDocument};
  std::string payload;
  // The hint only sets capacity. Capping it one byte above the limit keeps an oversized hint from
  // reserving more than a refused payload needs.
  reserve_large_text(payload, std::min(size_hint, kMaxPayloadBytes + 1));
  json::write_compact(payload, document);
  if (payload.size() > kMaxPayloadBytes) return Failure{kLedgerTooLarge};

  if (auto begun = run_batch(connection, "BEGIN DEFERRED"); !begun) return std::move(begun).failure();
  auto changed = swap_row(connection, key, expected, payload);
  if (!changed) {
    // swap_row has already built its error text, so the ROLLBACK cannot replace the message.
    roll_back_if_open(connection);
    return std::move(changed).failure();
  }
  if (changed.value() != 1) {
    roll_back_if_open(connection);
    return Failure{kStorageConflict};
  }
  if (auto committed = run_batch(connection, "COMMIT"); !committed) {
    // A COMMIT that fails, for instance because the database is busy, can leave the transaction
    // open, and the next BEGIN would then fail.
    roll_back_if_open(connection);
    return std::move(committed).failure();
  }
  return expected + 1;
}

}  // namespace orvane::store
