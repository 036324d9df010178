// A stored ledger document with its revision, as the load command answers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::store {

struct StoredDocument {
  std::int64_t revision = 0;
  std::string document;  // the document in the writer's compact form
};

inline constexpr std::string_view kRevisionPrefix = R"({"revision":)";
inline constexpr std::string_view kDocumentPrefix = R"(,"document":)";
// The most the answer adds around the document text: the prefixes, a 64-bit revision and the brace.
inline constexpr std::size_t kStoredAnswerOverhead = kRevisionPrefix.size() + 20 + kDocumentPrefix.size() + 1;

// {"revision":…,"document":…} in that order, compact. Written into the document text's own buffer,
// so a text read with kStoredAnswerOverhead bytes to spare is answered without a second large buffer.
std::string serialize_stored_document(StoredDocument&& stored);

}  // namespace orvane::store
