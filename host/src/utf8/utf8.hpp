// UTF-8 checking, decoding, repair and encoding: the one reading of UTF-8 that the JSON reader, the
// store's payload check, the URL parser, the gateway's text rules and the instance hand-over share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::utf8 {

struct Sequence {
  bool valid = false;
  // Valid: the sequence's length. Otherwise the length of its bad part, the longest run that could
  // start a well-formed sequence (1 to 3 bytes).
  std::size_t length = 0;
  // The text ended inside a sequence that was well formed so far.
  bool truncated = false;
};

// The sequence that starts at text[at]; at must lie inside the text.
Sequence inspect_sequence(std::string_view text, std::size_t at);

// Whether the bytes are valid UTF-8, without decoding them into code points.
bool is_valid(std::string_view bytes);

// The code points of a text that must be valid UTF-8; nothing when it is not.
std::optional<std::u32string> decode(std::string_view bytes);

// The text with every invalid byte sequence replaced by U+FFFD, by the rules of the Encoding
// standard (each maximal invalid subpart becomes one replacement character).
std::string repair(std::string_view bytes);

// The text with every byte that does not begin a valid sequence replaced by U+FFFD on its own.
std::string repair_each_byte(std::string_view bytes);

void append(std::string& out, char32_t code_point);

}  // namespace orvane::utf8
