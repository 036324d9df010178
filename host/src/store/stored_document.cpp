/*
 * Wraps a stored document in its answer by reusing the document's own buffer.
 */
#include "store/stored_document.hpp"

namespace orvane::store {

// Revision 42 gives 12 + 2 + 12 = 26 bytes. The size depends on the digits of the revision, so
// room can only be kept once the revision is known.
std::size_t stored_answer_head_size(std::int64_t revision) {
  return kRevisionPrefix.size() + std::to_string(revision).size() + kDocumentPrefix.size();
}

std::string serialize_stored_document(StoredDocument&& stored) {
  std::string head(kRevisionPrefix);
  head.append(std::to_string(stored.revision)).append(kDocumentPrefix);
  std::string out = std::move(stored.document);
  if (stored.head_kept) {
    // The kept space is exactly as long as the head, so the document behind it does not move.
    out.replace(0, head.size(), head);
  } else {
    out.insert(0, head);
  }
  out.push_back('}');
  return out;
}

}  // namespace orvane::store
