// A stored ledger document with its revision, as the load command answers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/compact_document.hpp"

namespace orvane::store {

struct StoredDocument {
  std::int64_t revision = 0;
  // The document in the writer's compact form. A text read straight into its answer has the answer's
  // head (stored_answer_head_size bytes) kept in front of it and room for the closing brace behind it,
  // so that answering it needs no second large buffer.
  std::string document;
  bool head_kept = false;
  // For a text read straight into its answer with no marked key: its parts found in compact form,
  // at their places in the answer.
  std::optional<json::CheckedParts> checked{};
};

inline constexpr std::string_view kRevisionPrefix = R"({"revision":)";
inline constexpr std::string_view kDocumentPrefix = R"(,"document":)";

// The bytes that stand before the document in the answer for this revision.
std::size_t stored_answer_head_size(std::int64_t revision);

// {"revision":…,"document":…} in that order, compact, written around the document in its own buffer.
std::string serialize_stored_document(StoredDocument&& stored);

}  // namespace orvane::store
