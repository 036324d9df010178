/*
 * The readers here all rest on inspect_sequence, the one place that knows which byte ranges are
 * well formed. next_code_point adds the decoding to it, and is_valid, decode and repair loop over
 * that, while repair_each_byte asks inspect_sequence directly. A loop checks its position against
 * the size before a step, and a step moves at least one byte, so the loops end. append goes the
 * other way, from code point to bytes, and gives both repairs their U+FFFD.
 */
#include "utf8/utf8.hpp"

namespace orvane::utf8 {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Indexed by sequence length, this keeps the payload bits of the lead byte: at length 2, 0xC3
// leaves 0x03.
constexpr unsigned char kLeadPayloadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

// One step of the Encoding standard's UTF-8 decoder. Reads from bytes at pos and advances pos;
// on an invalid sequence it consumes the maximal invalid subpart and answers nothing.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos) {
  const Sequence sequence = inspect_sequence(bytes, pos);
  const std::size_t start = pos;
  // Moves on before the validity check, so repair can resume just past the bad part.
  pos += sequence.length;
  if (!sequence.valid) return std::nullopt;
  char32_t cp = static_cast<unsigned char>(bytes[start]) & kLeadPayloadMask[sequence.length];
  // Each further byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  for (std::size_t i = start + 1; i < pos; ++i) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return cp;
}

}  // namespace

Sequence inspect_sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {true, 1, false};
  std::size_t width = 0;
  // These bounds hold for the second byte only. Narrowing them refuses overlong forms (after E0
  // and F0), surrogates (after ED) and values above U+10FFFF (after F4).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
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
    // i counts the good bytes so far: E2 82 at the end of the text gives length 2, truncated.
    if (at + i >= text.size()) return {false, i, true};
    const auto byte = static_cast<unsigned char>(text[at + i]);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return {false, i, false};
  }
  return {true, width, false};
}

bool is_valid(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!next_code_point(bytes, pos)) return false;
  }
  return true;
}

std::optional<std::u32string> decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto cp = next_code_point(bytes, pos);
    if (!cp) return std::nullopt;
    out.push_back(*cp);
  }
  return out;
}

std::string repair(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (next_code_point(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
    } else {
      append(out, kReplacementCharacter);
    }
  }
  return out;
}

std::string repair_each_byte(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = inspect_sequence(bytes, at);
    if (sequence.valid) {
      out.append(bytes.substr(at, sequence.length));
      at += sequence.length;
    } else {
      append(out, kReplacementCharacter);
      // One byte, not sequence.length: E2 82 before an "A" becomes two replacement characters
      // here, but one in repair.
      ++at;
    }
  }
  return out;
}

// Expects a Unicode scalar value. The thresholds pick the shortest form, so 0xFFFD becomes EF BF
// BD.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace orvane::utf8
