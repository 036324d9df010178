#include "store/load_document.hpp"

#include "json/compact_document.hpp"
#include "json/compact_form.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "store/column_type_name.hpp"
#include "store/credential_fields.hpp"
#include "store/large_text.hpp"
#include "store/sql_batch.hpp"
#include "store/sql_error_text.hpp"
#include "utf8/utf8.hpp"

namespace orvane::store {
namespace {

constexpr const char* kSelectRow = "SELECT revision, payload FROM orvane_state WHERE realm_key = ?1";
constexpr int kRevisionColumn = 0;
constexpr int kPayloadColumn = 1;

// Finds the row without reading its payload (typeof leaves the value unread). The last column is
// false when a column of the table takes the name rowid, so that rowid is not the row's own.
constexpr const char* kLocateRow =
    "SELECT revision, typeof(payload) = 'text', rowid, rowid = oid AND rowid = _rowid_ FROM orvane_state "
    "WHERE realm_key = ?1";

// Fails with the first bad byte sequence of a text that should be UTF-8, described.
Result<> check_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto sequence = utf8::inspect_sequence(text, at);
    if (sequence.truncated) return Failure{"incomplete utf-8 byte sequence from index " + std::to_string(at)};
    if (!sequence.valid) {
      return Failure{"invalid utf-8 sequence of " + std::to_string(sequence.length) + " bytes from index " +
                     std::to_string(at)};
    }
    at += sequence.length;
  }
  return Done{};
}

// The usual row, read through SQLite's blob interface straight into the load answer, behind room for
// its head: no copy of the payload is made on the way. Answers nothing for every other case (no row,
// a column of another kind, a table without its own rowid, a text not in compact form, which also
// covers a file whose texts are not UTF-8, any failure), which the column reading then handles.
std::optional<StoredDocument> read_in_place(sqlite3* connection, std::string_view key) {
  std::int64_t revision = 0;
  sqlite3_int64 rowid = 0;
  {
    auto prepared = prepare(connection, kLocateRow);
    if (!prepared) return std::nullopt;
    sqlite3_stmt* statement = prepared.value().get();
    if (bind_text(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER || sqlite3_column_int(statement, 1) != 1 ||
        sqlite3_column_int(statement, 3) != 1) {
      return std::nullopt;
    }
    revision = sqlite3_column_int64(statement, 0);
    rowid = sqlite3_column_int64(statement, 2);
  }
  sqlite3_blob* raw = nullptr;
  const int opened = sqlite3_blob_open(connection, "main", "orvane_state", "payload", rowid, 0, &raw);
  Blob blob(raw);
  if (opened != SQLITE_OK) return std::nullopt;
  const int length = sqlite3_blob_bytes(raw);
  const std::size_t head = stored_answer_head_size(revision);
  StoredDocument stored{.revision = revision, .document = {}, .head_kept = true};
  reserve_large_text(stored.document, head + static_cast<std::size_t>(length) + 1);
  stored.document.resize(head + static_cast<std::size_t>(length));
  if (sqlite3_blob_read(raw, stored.document.data() + head, length, 0) != SQLITE_OK) return std::nullopt;
  // Depth 1: the document is a member of the answer, as of the page's next save.
  auto checked = json::check_compact_document(stored.document, head, 1, is_credential_key, {}, nullptr);
  if (!checked || checked->end != stored.document.size()) return std::nullopt;
  if (!checked->marked) stored.checked = std::move(checked->checked);
  return stored;
}

}  // namespace

Result<std::optional<StoredRow>> read_stored_row(sqlite3_stmt* statement, std::string_view key) {
  sqlite3* connection = sqlite3_db_handle(statement);
  if (const int bound = bind_text(statement, 1, key); bound != SQLITE_OK) {
    return Failure{sql_error_text(connection, bound)};
  }
  const int stepped = sqlite3_step(statement);
  if (stepped == SQLITE_DONE) {
    sqlite3_reset(statement);
    return std::optional<StoredRow>();
  }
  if (stepped != SQLITE_ROW) return Failure{sql_error_text(connection, stepped)};
  if (sqlite3_column_type(statement, kRevisionColumn) != SQLITE_INTEGER) {
    return Failure{invalid_column_type(statement, kRevisionColumn)};
  }
  if (sqlite3_column_type(statement, kPayloadColumn) != SQLITE_TEXT) {
    return Failure{invalid_column_type(statement, kPayloadColumn)};
  }
  StoredRow row;
  row.revision = sqlite3_column_int64(statement, kRevisionColumn);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, kPayloadColumn));
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, kPayloadColumn));
  row.payload.assign(text, length);
  // The compact form holds only valid UTF-8, so the usual payload needs one pass.
  row.compact = json::is_compact_form(row.payload);
  if (!row.compact) {
    if (auto valid = check_utf8(row.payload); !valid) {
      return Failure{"Conversion error from type Text at index: " + std::to_string(kPayloadColumn) + ", " +
                     valid.error()};
    }
  }
  return std::optional<StoredRow>(std::move(row));
}

Result<std::optional<StoredDocument>> load_document(sqlite3* connection, std::string_view key) {
  if (auto stored = read_in_place(connection, key)) return stored;
  std::optional<StoredRow> row;
  {
    auto prepared = prepare(connection, kSelectRow);
    if (!prepared) return std::move(prepared).failure();
    auto read = read_stored_row(prepared.value().get(), key);
    if (!read) return std::move(read).failure();
    row = std::move(read).value();
  }
  if (!row) return std::optional<StoredDocument>();
  std::optional<StoredDocument> stored(std::in_place);
  stored->revision = row->revision;
  if (row->compact) {
    stored->document = std::move(row->payload);
    return stored;
  }
  auto parsed = json::parse(row->payload);
  if (!parsed.ok()) return Failure{std::move(parsed.error)};
  stored->document = json::to_compact(parsed.value);
  return stored;
}

}  // namespace orvane::store
