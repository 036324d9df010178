/*
 * Takes the sequence's width and the range of its second byte from the lead byte, then checks the
 * following bytes in turn and stops at the first that does not fit. The caller must pass a
 * position inside the text.
 */
#include "json/utf8_sequence.hpp"

namespace orvane::json {

Utf8Sequence inspect_utf8_sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {true, 1, false};
  std::size_t width = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
    // E0 80 to E0 9F would spell a code point below U+0800 in too many bytes; ED A0 and up would
    // spell a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {false, 1, false};
  }
  for (std::size_t i = 1; i < width; ++i) {
    if (at + i >= text.size()) return {false, i, true};
    const auto byte = static_cast<unsigned char>(text[at + i]);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return {false, i, false};
  }
  return {true, width, false};
}

}  // namespace orvane::json
