#include "store/stored_document.hpp"

namespace orvane::store {

std::string serialize_stored_document(StoredDocument&& stored) {
  std::string head(kRevisionPrefix);
  head.append(std::to_string(stored.revision)).append(kDocumentPrefix);
  std::string out = std::move(stored.document);
  out.reserve(head.size() + out.size() + 1);
  out.insert(0, head);
  out.push_back('}');
  return out;
}

}  // namespace orvane::store
