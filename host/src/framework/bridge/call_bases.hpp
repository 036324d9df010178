// The text a window keeps as the base of the page's next large call, so that the page can send that
// call as the changes against it: a ledger save whose transaction changed a few records then
// crosses from the page as those records and a list of spans to copy, not as many megabytes. It is
// the arguments of a large call, or the answer to one, that its command handed back for keeping.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/bridge/command.hpp"

#include "shared_constants.hpp"

namespace orvane::framework {

// A call's arguments of at least this many bytes are kept (the page keeps a text of at least as
// many UTF-16 units, which is never more bytes).
inline constexpr std::size_t kBaseMinBytes = shared_constants::kBaseMinLength;
// Base ids are the page's call ids; a longer one is never kept.
inline constexpr std::size_t kBaseIdMaxLength = 64;

class CallBases {
 public:
  // A rebuilt text may be no larger: far more than the store takes, so the store's own size
  // refusal still answers an oversized ledger.
  static constexpr std::size_t kMaxRebuiltBytes = std::size_t{128} * 1024 * 1024;

  // Keeps text under id with its note in place of the text kept before, when it is large enough;
  // answers whether it did. Only the last is kept: the page learns from each answer what its next
  // large call's base is, and names it.
  bool keep(std::string_view id, std::string text, std::shared_ptr<const BaseNote> note);

  struct Rebuilt {
    std::string text;
    std::vector<CopiedSpan> copied;  // the stretches of text copied from the base, in order
    std::shared_ptr<const BaseNote> note;
  };

  // The text that changes make from the base under id. changes is the JSON text of a flat array of
  // integers, two for each span of the result in order: the base's byte offset and the span's length
  // in bytes, or -1 and the length of the next bytes of the literals; then a line feed, then the
  // literals. Nothing when the base is not held or the changes do not fit it, every literal used.
  std::optional<Rebuilt> rebuild(std::string_view id, std::string_view changes) const;

 private:
  std::string id_;
  std::string text_;
  std::shared_ptr<const BaseNote> note_;
};

}  // namespace orvane::framework
