// Checking one UTF-8 sequence, shared by the JSON reader, the store's payload check and the gateway's text rules.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::json {

struct Utf8Sequence {
  bool valid = false;
  // Valid: the sequence's length. Otherwise the length of its bad part, the longest run that could
  // start a well-formed sequence (1 to 3 bytes).
  std::size_t length = 0;
  // The text ended inside a sequence that was well formed so far.
  bool truncated = false;
};

Utf8Sequence inspect_utf8_sequence(std::string_view text, std::size_t at);

}  // namespace orvane::json
