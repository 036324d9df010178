// Recognising text that is already in the writer's compact form, so that a stored text can be
// answered as it stands instead of being read into a value and written out again.
#pragma once

#include <string_view>

namespace orvane::json {

// True when the reader accepts text and the writer's compact form of the value read is text, byte
// for byte: no blanks, object keys in strictly ascending byte order, numbers and string escapes
// spelled as the writer spells them, valid UTF-8, no deeper nesting than the reader allows. One
// pass over the text, nothing built. False says only that the text needs the reader.
bool is_compact_form(std::string_view text);

}  // namespace orvane::json
