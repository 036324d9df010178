// The argument text of a window's last large call, kept so that the page can send its next large
// call as the changes against it: a ledger save whose transaction changed a few records then
// crosses from the page as those records and a list of spans to copy, not as many megabytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

  // Keeps a copy of text under id in place of the text kept before, when it is large enough. Only the
  // last is kept: the page names the last large call it sent, and its messages arrive in the order it
  // sent them. The copy overwrites the old text, or the old text is dropped before it is made, so one
  // whole ledger is held at most.
  void keep(std::string_view id, const std::string& text);

  // The text that changes make from the base under id. changes is the JSON text of a flat array of
  // integers, two for each span of the result in order: the base's byte offset and the span's length
  // in bytes, or -1 and the length of the next bytes of the literals; then a line feed, then the
  // literals. Nothing when the base is not held or the changes do not fit it, every literal used.
  std::optional<std::string> rebuild(std::string_view id, std::string_view changes) const;

 private:
  // A kept text that needs more room gets an eighth more than its size.
  static constexpr std::size_t kGrowthShare = 8;

  std::string id_;
  std::string text_;
};

}  // namespace orvane::framework
