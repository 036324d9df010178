#include "store/stored_document.hpp"

#include <string_view>

namespace orvane::store {
namespace {

constexpr std::string_view kRevisionPrefix = R"({"revision":)";
constexpr std::string_view kDocumentPrefix = R"(,"document":)";

}  // namespace

std::string serialize_stored_document(const StoredDocument& stored) {
  const std::string revision = std::to_string(stored.revision);
  std::string out;
  out.reserve(kRevisionPrefix.size() + revision.size() + kDocumentPrefix.size() + stored.document.size() + 1);
  out.append(kRevisionPrefix).append(revision).append(kDocumentPrefix).append(stored.document).push_back('}');
  return out;
}

}  // namespace orvane::store
