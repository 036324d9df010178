// UTF-8 reading and writing as the gateway's URL and text rules need it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

// Whether the bytes are valid UTF-8, without decoding them into code points.
bool is_valid_utf8(std::string_view bytes);

// The code points of a text that must be valid UTF-8; nothing when it is not.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

// The text with every invalid byte sequence replaced by U+FFFD, by the rules of the Encoding
// standard (each maximal invalid subpart becomes one replacement character).
std::string repair_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace orvane::http
