// A stored ledger document with its revision, as the load command answers it.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::store {

struct StoredDocument {
  std::int64_t revision = 0;
  std::string document;  // the document in the writer's compact form
};

// {"revision":…,"document":…} in that order, compact.
std::string serialize_stored_document(const StoredDocument& stored);

}  // namespace orvane::store
