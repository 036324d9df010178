/*
 * Connects the store's document functions with the answers the commands give: each body runs its
 * database work through with_connection, passes a failure on unchanged and turns a success into
 * JSON text. A load also hands over the note on the document's checked text, if there is one.
 */
#include "modules/commands/store_commands.hpp"

#include "json/writer.hpp"
#include "store/load_document.hpp"
#include "store/save_document.hpp"

namespace orvane::store {

// The lock is held only while the body runs; the answer is written after it is given back.
Result<KeptAnswer> orvane_load(OrvaneStore& store, std::string_view key) {
  auto loaded = store.with_connection([&](sqlite3* connection) { return load_document(connection, key); });
  if (!loaded) return std::move(loaded).failure();
  auto& stored = loaded.value();
  // The load succeeded but found no document, which is answered as the text null and not as a
  // failure.
  if (!stored) return KeptAnswer{.json = json::to_compact(json::Value()), .note = nullptr};
  // Taken out first, because the next statement moves the whole stored document into the
  // serializer.
  auto checked = std::move(stored->checked);
  return KeptAnswer{.json = serialize_stored_document(std::move(*stored)),
                    .note = checked ? std::make_shared<const CheckedTextNote>(std::move(*checked)) : nullptr};
}

Result<std::string> orvane_save(OrvaneStore& store, std::string_view key, std::int64_t expected,
                                const json::CompactText& document) {
  auto saved =
      store.with_connection([&](sqlite3* connection) { return save_document(connection, key, expected, document); });
  if (!saved) return std::move(saved).failure();
  return json::to_compact(json::Value(saved.value()));
}

}  // namespace orvane::store
