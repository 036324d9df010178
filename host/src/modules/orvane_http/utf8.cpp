/*
 * Checks, decodes, repairs and writes UTF-8. The three readers share one step, next_code_point,
 * which moves their position past a sequence whether or not it is valid. They differ in what a bad
 * sequence does: it ends the check with false, ends the decoding with nothing, or becomes U+FFFD
 * while the repair goes on.
 */
#include "modules/orvane_http/utf8.hpp"

#include "json/utf8_sequence.hpp"

namespace orvane::http {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Indexed by sequence length, 1 to 4: the bits of the lead byte that belong to the code point.
constexpr unsigned char kLeadPayloadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

// One step of the Encoding standard's UTF-8 decoder. Reads from bytes at pos and advances pos;
// on an invalid sequence it consumes the maximal invalid subpart and answers nothing.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos) {
  const json::Utf8Sequence sequence = json::inspect_utf8_sequence(bytes, pos);
  const std::size_t start = pos;
  // Moves on before the validity test, so that repair_utf8 resumes behind a bad sequence instead
  // of meeting it again.
  pos += sequence.length;
  if (!sequence.valid) return std::nullopt;
  char32_t cp = static_cast<unsigned char>(bytes[start]) & kLeadPayloadMask[sequence.length];
  // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
  for (std::size_t i = start + 1; i < pos; ++i) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return cp;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!next_code_point(bytes, pos)) return false;
  }
  return true;
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string out;
  // A code point takes at least one byte, so this room is enough.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto cp = next_code_point(bytes, pos);
    if (!cp) return std::nullopt;
    out.push_back(*cp);
  }
  return out;
}

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (next_code_point(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
    } else {
      append_utf8(out, kReplacementCharacter);
    }
  }
  return out;
}

// Expects a Unicode scalar value, as no branch filters surrogates or values above 0x10FFFF. U+FFFD
// takes the three-byte branch and gives EF BF BD.
void append_utf8(std::string& out, char32_t cp) {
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

}  // namespace orvane::http
