/*
 * Answers the load and save commands by running the store's functions inside with_connection and
 * turning each result into a reply: true with JSON text, or false with the failure's text.
 */
#include "store/store_commands.hpp"

#include "json/writer.hpp"
#include "store/load_document.hpp"
#include "store/save_document.hpp"

namespace orvane::store {

// The lock is held only while the body runs; the answer is written after it is given back.
CommandReply orvane_load(OrvaneStore& store, std::string_view key) {
  auto loaded = store.with_connection([&](sqlite3* connection) { return load_document(connection, key); });
  if (auto* failure = std::get_if<Failure>(&loaded)) return {false, std::move(failure->text)};
  // An empty optional is a load that succeeded without finding a document, so it is still answered
  // with true.
  const auto& stored = std::get<std::optional<StoredDocument>>(loaded);
  return {true, stored ? serialize_stored_document(*stored) : json::to_compact(json::Value())};
}

CommandReply orvane_save(OrvaneStore& store, std::string_view key, std::int64_t expected, const json::Value& document,
                         std::size_t size_hint) {
  auto saved = store.with_connection(
      [&](sqlite3* connection) { return save_document(connection, key, expected, document, size_hint); });
  if (auto* failure = std::get_if<Failure>(&saved)) return {false, std::move(failure->text)};
  // The answer is the new revision, which the next save has to pass as expected: saving over
  // revision 4 answers 5.
  return {true, json::to_compact(json::Value(std::get<std::int64_t>(saved)))};
}

}  // namespace orvane::store
