#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "utf8/utf8.hpp"

namespace orvane::json {
namespace {

constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListSeparator = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectSeparator = "expected `,` or `}`";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidUnicode = "invalid unicode code point";
constexpr std::string_view kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult run() {
    ParseResult result;
    skip_blanks();
    if (!parse_value(result.value, 0)) return failure();
    skip_blanks();
    if (pos_ < text_.size()) {
      fail(kTrailingCharacters);
      return failure();
    }
    return result;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  bool fail(std::string_view message) {
    error_ = message;
    error_pos_ = pos_;
    return false;
  }

  // Lines and columns count from 1; at the end of the text the column is that of its last character.
  ParseResult failure() const {
    const std::size_t at = std::min(error_pos_, text_.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + at, '\n'));
    const std::size_t last_break = text_.rfind('\n', at == 0 ? std::string_view::npos : at - 1);
    const std::size_t line_start = (at == 0 || last_break == std::string_view::npos) ? 0 : last_break + 1;
    const std::size_t column = at < text_.size() ? at - line_start + 1 : at - line_start;
    ParseResult result;
    result.error = error_ + " at line " + std::to_string(line) + " column " + std::to_string(column);
    return result;
  }

  bool parse_value(Value& out, int depth) {
    if (at_end()) return fail(kEofValue);
    switch (peek()) {
      case 'n': return parse_literal("null", out, Value(nullptr));
      case 't': return parse_literal("true", out, Value(true));
      case 'f': return parse_literal("false", out, Value(false));
      case '"': {
        std::string text;
        if (!parse_string(text)) return false;
        out = Value(std::move(text));
        return true;
      }
      case '[': return parse_array(out, depth + 1);
      case '{': return parse_object(out, depth + 1);
      default:
        if (peek() == '-' || is_digit(peek())) return parse_number(out);
        return fail(kExpectedValue);
    }
  }

  bool parse_literal(std::string_view word, Value& out, Value value) {
    for (char expected : word) {
      if (at_end()) return fail(kEofValue);
      if (peek() != expected) return fail(kExpectedIdent);
      ++pos_;
    }
    out = std::move(value);
    return true;
  }

  bool parse_array(Value& out, int depth) {
    if (depth > kMaxNestingDepth) return fail(kRecursionLimit);
    ++pos_;
    Array array;
    skip_blanks();
    if (at_end()) return fail(kEofList);
    if (peek() == ']') {
      ++pos_;
      out = Value(std::move(array));
      return true;
    }
    while (true) {
      Value element;
      if (!parse_value(element, depth)) return false;
      array.push_back(std::move(element));
      skip_blanks();
      if (at_end()) return fail(kEofList);
      if (peek() == ']') {
        ++pos_;
        out = Value(std::move(array));
        return true;
      }
      if (peek() != ',') return fail(kExpectedListSeparator);
      ++pos_;
      skip_blanks();
      if (at_end()) return fail(kEofValue);
      if (peek() == ']') return fail(kTrailingComma);
    }
  }

  bool parse_object(Value& out, int depth) {
    if (depth > kMaxNestingDepth) return fail(kRecursionLimit);
    ++pos_;
    Object object;
    skip_blanks();
    if (at_end()) return fail(kEofObject);
    if (peek() == '}') {
      ++pos_;
      out = Value(std::move(object));
      return true;
    }
    while (true) {
      if (at_end()) return fail(kEofObject);
      if (peek() != '"') return fail(peek() == '}' ? kTrailingComma : kKeyMustBeString);
      std::string key;
      if (!parse_string(key)) return false;
      skip_blanks();
      if (at_end()) return fail(kEofObject);
      if (peek() != ':') return fail(kExpectedColon);
      ++pos_;
      skip_blanks();
      Value member;
      if (!parse_value(member, depth)) return false;
      object.insert_or_assign(std::move(key), std::move(member));
      skip_blanks();
      if (at_end()) return fail(kEofObject);
      if (peek() == '}') {
        ++pos_;
        out = Value(std::move(object));
        return true;
      }
      if (peek() != ',') return fail(kExpectedObjectSeparator);
      ++pos_;
      skip_blanks();
    }
  }

  std::optional<std::uint32_t> read_hex4() {
    if (pos_ + 4 > text_.size()) {
      pos_ = text_.size();
      fail(kEofString);
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      const char c = peek();
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        fail(kInvalidEscape);
        return std::nullopt;
      }
    }
    return value;
  }

  bool parse_escape(std::string& out) {
    if (at_end()) return fail(kEofString);
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: --pos_; return fail(kInvalidEscape);
    }
    auto unit = read_hex4();
    if (!unit) return false;
    std::uint32_t code_point = *unit;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return fail(kInvalidUnicode);
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      // A leading surrogate must be followed by an escaped trailing one.
      if (pos_ + 2 > text_.size()) {
        pos_ = text_.size();
        return fail(kEofString);
      }
      if (text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return fail(kInvalidUnicode);
      pos_ += 2;
      auto trailing = read_hex4();
      if (!trailing) return false;
      if (*trailing < 0xDC00 || *trailing > 0xDFFF) return fail(kInvalidUnicode);
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*trailing - 0xDC00);
    }
    utf8::append(out, code_point);
    return true;
  }

  bool parse_string(std::string& out) {
    ++pos_;
    while (true) {
      const std::size_t run_start = pos_;
      while (!at_end()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++pos_;
      }
      out.append(text_.substr(run_start, pos_ - run_start));
      if (at_end()) return fail(kEofString);
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        ++pos_;
        if (!parse_escape(out)) return false;
      } else if (c < 0x20) {
        return fail(kControlCharacter);
      } else {
        const utf8::Sequence sequence = utf8::inspect_sequence(text_, pos_);
        if (!sequence.valid) return fail(kInvalidUnicode);
        out.append(text_.substr(pos_, sequence.length));
        pos_ += sequence.length;
      }
    }
  }

  bool parse_number(Value& out) {
    const std::size_t start = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(peek())) return fail(kInvalidNumber);
    const std::size_t digits_start = pos_;
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && is_digit(peek())) return fail(kInvalidNumber);
    } else {
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    const std::size_t digits_end = pos_;
    bool integral = true;
    if (!at_end() && peek() == '.') {
      integral = false;
      ++pos_;
      if (at_end()) return fail(kEofValue);
      if (!is_digit(peek())) return fail(kInvalidNumber);
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return fail(kEofValue);
      if (!is_digit(peek())) return fail(kInvalidNumber);
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    if (integral) {
      std::uint64_t magnitude = 0;
      const char* first = text_.data() + digits_start;
      const char* last = text_.data() + digits_end;
      if (std::from_chars(first, last, magnitude).ec == std::errc()) {
        constexpr auto kNegativeLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (!negative) {
          out = Value(magnitude);
          return true;
        }
        if (magnitude != 0 && magnitude <= kNegativeLimit) {
          out = Value(static_cast<std::int64_t>(0 - magnitude));
          return true;
        }
      }
    }
    return parse_double(literal, out, start);
  }

  bool parse_double(std::string_view literal, Value& out, std::size_t start) {
    double number = 0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
    if (ec == std::errc::result_out_of_range) {
      if (overflows(literal)) {
        pos_ = start;
        return fail(kNumberOutOfRange);
      }
      number = literal.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != literal.data() + literal.size()) {
      pos_ = start;
      return fail(kInvalidNumber);
    }
    out = Value(number);
    return true;
  }

  // Tells an out-of-range literal that is too large from one too close to zero: the position of
  // its first significant digit relative to the point, shifted by the exponent.
  static bool overflows(std::string_view literal) {
    std::size_t i = literal.front() == '-' ? 1 : 0;
    long long magnitude = 0;
    bool seen_significant = false;
    bool after_point = false;
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
      if (literal[i] == '.') {
        after_point = true;
        continue;
      }
      if (!seen_significant && literal[i] != '0') seen_significant = true;
      if (!after_point && seen_significant) ++magnitude;
      if (after_point && !seen_significant) --magnitude;
    }
    long long exponent = 0;
    if (i < literal.size()) {
      ++i;
      bool exponent_negative = false;
      if (literal[i] == '+' || literal[i] == '-') exponent_negative = literal[i++] == '-';
      constexpr long long kSaturation = 1'000'000'000;
      for (; i < literal.size(); ++i) exponent = std::min(kSaturation, exponent * 10 + (literal[i] - '0'));
      if (exponent_negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
  std::size_t error_pos_ = 0;
};

}  // namespace

ParseResult parse(std::string_view text) { return Parser(text).run(); }

}  // namespace orvane::json
