#include "store/stored_document.hpp"

#include "json/writer.hpp"

namespace orvane::store {

std::string serialize_stored_document(const StoredDocument& stored) {
  const json::Value revision = stored.revision;
  return json::to_compact_object({{"revision", revision}, {"document", stored.document}});
}

}  // namespace orvane::store
