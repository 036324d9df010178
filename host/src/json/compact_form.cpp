/*
 * Walks JSON text once from left to right and gives up at the first byte that departs from the
 * writer's spelling. value_end and string_end place a cursor that the parsing steps share; a step
 * starts on its token's first byte and, on success, leaves the cursor just past its last. value
 * picks the step by that first byte, and array and object call back into it for what they hold.
 * Keys go through the mark on the way, and a hit stays set until take_marked fetches it.
 */
#include "json/compact_form.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "json/number_form.hpp"
#include "json/plain_bytes.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "utf8/utf8.hpp"

namespace orvane::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // capitals are never written
}

}  // namespace

// A failed check does not undo its marks: a marked key passed before the failing byte still shows
// in the next take_marked.
std::optional<std::size_t> CompactScanner::value_end(std::size_t at, int depth) {
  pos_ = at;
  if (!value(depth)) return std::nullopt;
  return pos_;
}

// The opening quote is tested here because string steps over its first byte without looking at it.
std::optional<std::size_t> CompactScanner::string_end(std::size_t at, bool key) {
  pos_ = at;
  if (at_end() || text_[pos_] != '"' || !string(key)) return std::nullopt;
  return pos_;
}

bool CompactScanner::value(int depth) {
  if (at_end()) return false;
  switch (text_[pos_]) {
    case 'n': return word("null");
    case 't': return word("true");
    case 'f': return word("false");
    case '"': return string(false);
    case '[': return array(depth + 1);
    case '{': return object(depth + 1);
    default: return number();
  }
}

bool CompactScanner::word(std::string_view expected) {
  // substr shortens near the end of the text, so a cut-off word such as "tru" compares unequal
  // instead of reading past it.
  if (text_.substr(pos_, expected.size()) != expected) return false;
  pos_ += expected.size();
  return true;
}

bool CompactScanner::array(int depth) {
  // Bounds the recursion through value as well as the form.
  if (depth > kMaxNestingDepth) return false;
  ++pos_;
  if (!at_end() && text_[pos_] == ']') {
    ++pos_;
    return true;
  }
  while (true) {
    // A comma must be followed by a value: in "[1,]" the bracket reaches number, which finds no
    // digit and fails.
    if (!value(depth) || at_end()) return false;
    const char next = text_[pos_++];
    if (next == ']') return true;
    if (next != ',') return false;
  }
}

bool CompactScanner::object(int depth) {
  if (depth > kMaxNestingDepth) return false;
  ++pos_;
  if (!at_end() && text_[pos_] == '}') {
    ++pos_;
    return true;
  }
  std::string_view previous;
  // An empty first key is allowed, so an empty previous cannot stand for "no key yet"; comparing
  // "" with it would fail the strict order.
  bool first = true;
  while (true) {
    if (at_end() || text_[pos_] != '"') return false;
    // Keys are compared as the reader holds them, in byte order, each once; a key with an escape
    // is left to the reader, which is rare enough not to matter.
    const std::size_t key_start = pos_ + 1;
    if (!string(true)) return false;
    // The cursor is past the closing quote here: in {"ab":1} key_start is 2 and pos_ is 5, which
    // gives a length of 2.
    const std::string_view key = text_.substr(key_start, pos_ - 1 - key_start);
    if (!first && !(previous < key)) return false;
    previous = key;
    first = false;
    if (at_end() || text_[pos_++] != ':') return false;
    if (!value(depth) || at_end()) return false;
    const char next = text_[pos_++];
    if (next == '}') return true;
    if (next != ',') return false;
  }
}

void CompactScanner::test_key(std::string_view key) {
  // FNV-1a of the key's bytes picks its slot.
  constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffset;
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
  KnownKey& known = known_keys_[hash & (kKeySlots - 1)];
  // Without the tested flag an empty key would match the empty text of an unused slot and never
  // reach the mark.
  if (!known.tested || known.text != key) {
    known.tested = true;
    known.text.assign(key);
    known.marked = mark_(key);
  }
  marked_ = marked_ || known.marked;
}

// A string as the writer escapes it; a key has no escape.
bool CompactScanner::string(bool key) {
  const std::size_t start = ++pos_;
  while (true) {
    while (!at_end()) {
      // The block test is given a pointer and no length, so it runs only while a whole block is
      // left; the tail goes byte by byte.
      if (pos_ + kPlainBlockBytes <= text_.size()) {
        const std::size_t plain = plain_string_prefix(text_.data() + pos_);
        pos_ += plain;
        if (plain == kPlainBlockBytes) continue;
      }
      const auto c = static_cast<unsigned char>(text_[pos_]);
      // A raw control character also leaves the loop here, and is refused below as neither a quote
      // nor a backslash.
      if (c == '"' || c == '\\' || c < 0x20) break;
      if (c < 0x80) {
        ++pos_;
        continue;
      }
      const utf8::Sequence sequence = utf8::inspect_sequence(text_, pos_);
      if (!sequence.valid) return false;
      pos_ += sequence.length;
    }
    if (at_end()) return false;
    const char c = text_[pos_++];
    if (c == '"') {
      if (key && mark_ != nullptr) test_key(text_.substr(start, pos_ - 1 - start));
      return true;
    }
    if (c != '\\' || key || at_end()) return false;
    switch (text_[pos_++]) {
      case '"':
      case '\\':
      case 'b':
      case 't':
      case 'n':
      case 'f':
      case 'r': break;
      case 'u': {
        // Only the control characters without a short escape are written as \u00XX.
        if (pos_ + 4 > text_.size() || text_.substr(pos_, 2) != "00") return false;
        const int high = hex_value(text_[pos_ + 2]);
        const int low = hex_value(text_[pos_ + 3]);
        if (high < 0 || high > 1 || low < 0) return false;
        const char unescaped = static_cast<char>(high * 16 + low);
        if (unescaped == '\b' || unescaped == '\t' || unescaped == '\n' || unescaped == '\f' || unescaped == '\r') {
          return false;
        }
        pos_ += 4;
        break;
      }
      default: return false;
    }
  }
}

bool CompactScanner::number() {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  const std::size_t digits_start = pos_;
  if (at_end() || !is_digit(text_[pos_])) return false;
  // A leading zero ends the integer part, so "01" stops after the 0 and the caller meets a 1 where
  // a separator or the end is due.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  const std::size_t digits_end = pos_;
  bool integral = true;
  if (!at_end() && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return false;
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  if (!at_end() && text_[pos_] == 'e') {
    integral = false;
    ++pos_;
    if (!at_end() && text_[pos_] == '-') ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return false;
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  const std::string_view literal = text_.substr(start, pos_ - start);
  if (integral) {
    // The writer writes an integer kind in plain decimal; a literal outside both ranges, and
    // "-0", are read as doubles, which the writer spells otherwise. Up to 18 digits lie inside
    // both ranges, and only "0" starts with a zero.
    constexpr std::size_t kDigitsInBothRanges = 18;
    // The largest 18-digit number, 999999999999999999, is below 2^63, so only "-0" needs refusing
    // here.
    if (digits_end - digits_start <= kDigitsInBothRanges) return !negative || text_[digits_start] != '0';
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text_.data() + digits_start, text_.data() + digits_end, magnitude);
    if (ec != std::errc()) return false;
    // Converted before the 1 is added, since the signed sum would overflow. The limit is 2^63:
    // -9223372036854775808 passes, and one further down does not.
    constexpr auto kNegativeLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    return !negative || (magnitude != 0 && magnitude <= kNegativeLimit);
  }
  // An empty answer leaves the question open, and the literal is then read as a double, written
  // again and compared.
  if (auto plain = plain_decimal_is_written(literal.substr(negative ? 1 : 0))) return *plain;
  double number = 0;
  const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
  if (ec != std::errc() || end != literal.data() + literal.size()) return false;
  spelled_.clear();
  write_double(spelled_, number);
  return spelled_ == literal;
}

bool is_compact_form(std::string_view text) {
  CompactScanner scanner(text, nullptr);
  // The value must reach the end of the text: "1 " ends at 1 of 2 bytes and fails, and an empty
  // text has no value at all.
  const auto end = scanner.value_end(0, 0);
  return end && *end == text.size();
}

}  // namespace orvane::json
