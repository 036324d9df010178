/*
 * Reads JSON text by recursive descent over one cursor, pos_. The walking of arrays, objects,
 * strings and numbers is shared: parse_value builds a Value from it, while rewrite_value feeds a
 * CompactRewriter for one chosen member of the outermost object. A step that fails stores its
 * message and place through fail and returns false, which callers pass up unchanged until run
 * turns it into a refused ParseResult. The cursor, line count and error are never reset, so a
 * Parser serves for a single run.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "json/number_form.hpp"
#include "json/plain_bytes.hpp"
#include "utf8/utf8.hpp"

namespace orvane::json {
namespace {

// These carry no place of their own: failure() appends the line and column.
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

// Just the four blanks JSON allows; std::isspace would also take vertical tab and form feed.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a string's characters go: into a decoded text, or to the rewriter.
struct DecodedText {
  // Only appended to, so the caller must hand over an empty string, and one that outlives the
  // sink.
  std::string& text;
  // The quotes are no part of the decoded text, but parse_string calls both hooks on whatever sink
  // it is given.
  void open() {}
  void close() {}
  void plain(std::string_view bytes) { text.append(bytes); }
  void code_point(char32_t c) { utf8::append(text, c); }
};

// Differs from RewrittenKey only in its open and close calls, which tell the rewriter that this
// string is a value and not a key.
struct RewrittenString {
  CompactRewriter& rewriter;
  void open() { rewriter.open_string(); }
  void close() { rewriter.close_string(); }
  void plain(std::string_view bytes) { rewriter.plain(bytes); }
  void code_point(char32_t c) { rewriter.code_point(c); }
};

struct RewrittenKey {
  CompactRewriter& rewriter;
  void open() { rewriter.open_key(); }
  void close() { rewriter.close_key(); }
  void plain(std::string_view bytes) { rewriter.plain(bytes); }
  void code_point(char32_t c) { rewriter.code_point(c); }
};

// The grammar and its faults are one for both ways of reading: into a value, or through the
// rewriter for the one member that is rewritten.
class Parser {
 public:
  // With rewriter_ left null, parse_value never takes its rewriting branch and the text is only
  // read.
  explicit Parser(std::string_view text) : text_(text) {}
  // text_ views the very string the rewriter gets through rewritten_text_, so the view holds only
  // while that string keeps its buffer. The key, rewriter and check are not copied either and must
  // outlive run().
  Parser(std::string& text, std::string_view key, CompactRewriter& rewriter, MemberCheck* check)
      : text_(text), rewritten_text_(&text), rewritten_key_(key), rewriter_(&rewriter), check_(check) {}

  ParseResult run() {
    ParseResult result;
    skip_blanks();
    // A refusal is built afresh by failure(), so a partly read value is never returned.
    if (!parse_value(result.value, 0)) return failure();
    skip_blanks();
    // In "1 2" the value ends at offset 1 and the blank is skipped, so the fault is at offset 2,
    // column 3.
    if (pos_ < text_.size()) {
      fail(kTrailingCharacters);
      return failure();
    }
    result.member_checked = member_checked_;
    return result;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Must not be called at the end of the text; callers test for that first.
  char peek() const { return text_[pos_]; }

  // Lines are counted as they are read: the rewritten member's text no longer holds its own.
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) {
      if (peek() == '\n') {
        ++line_;
        // One past the line feed, so that the next character gets column 1. A carriage return is
        // skipped as a blank but starts no line.
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
  }

  // For a fault at the end of a text that stops inside an escape.
  void skip_to_end() {
    // The bytes jumped over may hold raw line feeds, which must be counted for the reported line
    // to be that of the text's end.
    for (; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
    }
  }

  // Returns false so that callers can return its result directly. It records the current pos_, so
  // a caller that wants the fault elsewhere moves pos_ first.
  bool fail(std::string_view message) {
    error_ = message;
    error_pos_ = pos_;
    return false;
  }

  // Lines and columns count from 1; at the end of the text the column is that of its last character.
  ParseResult failure() const {
    // Reading stops at the first fault, so line_ and line_start_ still belong to error_pos_.
    const std::size_t at = std::min(error_pos_, text_.size());
    // "[1 2]" fails at offset 3 of 5, giving column 4; "[1," fails at offset 3, its end, giving
    // column 3, that of the comma. An empty text gives column 0.
    const std::size_t column = at < text_.size() ? at - line_start_ + 1 : at - line_start_;
    ParseResult result;
    result.error = error_ + " at line " + std::to_string(line_) + " column " + std::to_string(column);
    result.member = failed_member_;
    return result;
  }

  // Expects pos_ on the value's first character, blanks already skipped, and leaves it just past
  // the value. depth counts the arrays and objects around the value. out is assigned only on
  // success.
  bool parse_value(Value& out, int depth) {
    if (at_end()) return fail(kEofValue);
    switch (peek()) {
      case 'n': return parse_literal("null", out, Value(nullptr));
      case 't': return parse_literal("true", out, Value(true));
      case 'f': return parse_literal("false", out, Value(false));
      case '"': {
        std::string text;
        DecodedText sink{text};
        if (!parse_string(sink)) return false;
        out = Value(std::move(text));
        return true;
      }
      case '[': {
        Array array;
        return read_array(
            depth + 1, [] {},
            [&](int element_depth) {
              Value element;
              if (!parse_value(element, element_depth)) return false;
              array.push_back(std::move(element));
              return true;
            },
            [&] { out = Value(std::move(array)); });
      }
      case '{': {
        Object object;
        std::string key;
        return read_object(
            depth + 1, [] {},
            [&] {
              // The previous member's key may have been moved into the object, which leaves the
              // string in an unspecified state; clearing makes it empty for certain before the
              // sink appends.
              key.clear();
              DecodedText sink{key};
              return parse_string(sink);
            },
            [&](int member_depth) {
              Value member;
              // run() starts at depth 0 and each container adds one, so depth 1 means the object
              // is the whole text's value. Members of an object inside an outer array are at depth
              // 2 and are never rewritten.
              const bool outermost = member_depth == 1;
              bool read = false;
              // The comparison is with the decoded key, so a key spelled with escapes matches too.
              if (outermost && rewriter_ != nullptr && key == rewritten_key_) {
                // Only the first such value is offered to the check, and a later one rewritten is the
                // value read. A checked value holds no line break to count: the compact form writes none.
                const auto end =
                    check_ != nullptr && !offered_ ? check_->check(text_, pos_, member_depth) : std::nullopt;
                offered_ = true;
                // A repeated key is not offered again, so its rewriting sets this back to false:
                // the flag speaks for the last occurrence.
                member_checked_ = end.has_value();
                if (end) {
                  // The check's answer is an offset into the whole text, not a length.
                  pos_ = *end;
                  read = true;
                } else {
                  rewriter_->begin(*rewritten_text_, pos_);
                  read = rewrite_value(member_depth);
                }
              } else {
                read = parse_value(member, member_depth);
              }
              if (!read) {
                // Set only at the outermost level, so a fault deep inside nested objects is
                // reported under the outermost key. A fault in a key or at a separator never gets
                // here and leaves the name empty.
                if (outermost) failed_member_ = key;
                return false;
              }
              // Assigning rather than inserting is what lets the last of several equal keys win.
              object.insert_or_assign(std::move(key), std::move(member));
              return true;
            },
            [&] { out = Value(std::move(object)); });
      }
      default:
        // A number starts with a minus or a digit only: "+1" and ".5" are both refused with
        // "expected value".
        if (peek() == '-' || is_digit(peek())) return parse_number(out);
        return fail(kExpectedValue);
    }
  }

  // Mirrors parse_value case by case, with the same tests in the same order and the same messages.
  // A change to one has to be made in the other, or the same text would fail differently depending
  // on how it is read.
  bool rewrite_value(int depth) {
    CompactRewriter& rewriter = *rewriter_;
    if (at_end()) return fail(kEofValue);
    switch (peek()) {
      case 'n': return rewrite_literal("null");
      case 't': return rewrite_literal("true");
      case 'f': return rewrite_literal("false");
      case '"': {
        RewrittenString sink{rewriter};
        return parse_string(sink);
      }
      case '[':
        return read_array(
            depth + 1, [&] { rewriter.open_array(); },
            [&](int element_depth) {
              // Called before the first element as well, so it is for the rewriter to tell whether
              // a separator is due.
              rewriter.next_item();
              return rewrite_value(element_depth);
            },
            [&] { rewriter.close_array(); });
      case '{':
        return read_object(
            depth + 1, [&] { rewriter.open_object(); },
            [&] {
              // Called once for each key and value pair, before the key; the colon gets no call of
              // its own.
              rewriter.next_item();
              RewrittenKey sink{rewriter};
              return parse_string(sink);
            },
            [&](int member_depth) { return rewrite_value(member_depth); }, [&] { rewriter.close_object(); });
      default:
        if (peek() == '-' || is_digit(peek())) return rewrite_number();
        return fail(kExpectedValue);
    }
  }

  // Compares letter by letter so that the fault falls on the first wrong one: "nulx" fails at
  // column 4, while "nul" is an unexpected end. What follows the word is left to the caller, so
  // "nullx" ends in "trailing characters".
  bool match_literal(std::string_view word) {
    for (char expected : word) {
      if (at_end()) return fail(kEofValue);
      if (peek() != expected) return fail(kExpectedIdent);
      ++pos_;
    }
    return true;
  }

  bool parse_literal(std::string_view word, Value& out, Value value) {
    if (!match_literal(word)) return false;
    out = std::move(value);
    return true;
  }

  bool rewrite_literal(std::string_view word) {
    if (!match_literal(word)) return false;
    rewriter_->literal(word);
    return true;
  }

  // open() once past the bracket, element(depth) for each element, close() once past the last.
  template <typename Open, typename Element, typename Close>
  bool read_array(int depth, Open&& open, Element&& element, Close&& close) {
    // Tested before the bracket is passed, so the fault points at the bracket that goes too deep.
    // Depth 127 is still read and 128 is refused, which also bounds the recursion and with it the
    // stack used.
    if (depth > kMaxNestingDepth) return fail(kRecursionLimit);
    ++pos_;
    open();
    skip_blanks();
    if (at_end()) return fail(kEofList);
    if (peek() == ']') {
      ++pos_;
      close();
      return true;
    }
    while (true) {
      if (!element(depth)) return false;
      skip_blanks();
      if (at_end()) return fail(kEofList);
      if (peek() == ']') {
        ++pos_;
        close();
        return true;
      }
      if (peek() != ',') return fail(kExpectedListSeparator);
      ++pos_;
      skip_blanks();
      // A comma promises another element, so a text ending here lacks a value rather than a list's
      // end. "[1,]" fails at the bracket, column 4.
      if (at_end()) return fail(kEofValue);
      if (peek() == ']') return fail(kTrailingComma);
    }
  }

  // open() once past the brace, key() at each key's opening quote, member(depth) at each value,
  // close() once past the last.
  template <typename Open, typename Key, typename Member, typename Close>
  bool read_object(int depth, Open&& open, Key&& key, Member&& member, Close&& close) {
    if (depth > kMaxNestingDepth) return fail(kRecursionLimit);
    ++pos_;
    open();
    skip_blanks();
    if (at_end()) return fail(kEofObject);
    if (peek() == '}') {
      ++pos_;
      close();
      return true;
    }
    while (true) {
      // Needed for a text that ends after a comma; on the first round the end has already been
      // ruled out.
      if (at_end()) return fail(kEofObject);
      // A closing brace can stand here only after a comma, as the empty object has returned above.
      if (peek() != '"') return fail(peek() == '}' ? kTrailingComma : kKeyMustBeString);
      if (!key()) return false;
      skip_blanks();
      if (at_end()) return fail(kEofObject);
      if (peek() != ':') return fail(kExpectedColon);
      ++pos_;
      // The end is not tested after this: parse_value and rewrite_value do so themselves, and a
      // check may be handed the end of the text as its position.
      skip_blanks();
      if (!member(depth)) return false;
      skip_blanks();
      if (at_end()) return fail(kEofObject);
      if (peek() == '}') {
        ++pos_;
        close();
        return true;
      }
      if (peek() != ',') return fail(kExpectedObjectSeparator);
      ++pos_;
      skip_blanks();
    }
  }

  std::optional<std::uint32_t> read_hex4() {
    // Tested for all four digits at once, so a short text counts as ended even when a wrong
    // character comes earlier. With only "12" and a closing quote left after the u, the fault is
    // the missing end and not the quote.
    if (pos_ + 4 > text_.size()) {
      skip_to_end();
      fail(kEofString);
      return std::nullopt;
    }
    std::uint32_t value = 0;
    // pos_ moves along with the count, so a wrong digit is reported at its own place.
    for (int i = 0; i < 4; ++i, ++pos_) {
      const char c = peek();
      // Makes room for the next digit: "00e9" goes through 0, 0, 0xE and 0xE9.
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

  template <typename Sink>
  bool parse_escape(Sink& sink) {
    // Entered with pos_ just past the backslash.
    if (at_end()) return fail(kEofString);
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"': sink.code_point('"'); return true;
      case '\\': sink.code_point('\\'); return true;
      case '/': sink.code_point('/'); return true;
      case 'b': sink.code_point('\b'); return true;
      case 'f': sink.code_point('\f'); return true;
      case 'n': sink.code_point('\n'); return true;
      case 'r': sink.code_point('\r'); return true;
      case 't': sink.code_point('\t'); return true;
      case 'u': break;
      // Steps back so that the fault falls on the unknown letter and not on the character after
      // it.
      default: --pos_; return fail(kInvalidEscape);
    }
    auto unit = read_hex4();
    if (!unit) return false;
    std::uint32_t code_point = *unit;
    // A trailing surrogate with no leading one before it encodes no character. The digits are
    // already read, so the fault lies just past them.
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return fail(kInvalidUnicode);
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      // A leading surrogate must be followed by an escaped trailing one.
      if (pos_ + 2 > text_.size()) {
        skip_to_end();
        return fail(kEofString);
      }
      if (text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return fail(kInvalidUnicode);
      pos_ += 2;
      auto trailing = read_hex4();
      if (!trailing) return false;
      if (*trailing < 0xDC00 || *trailing > 0xDFFF) return fail(kInvalidUnicode);
      // Each surrogate carries ten bits. For D83D and DE00 that is 0x3D shifted to 0xF400, plus
      // 0x200, plus 0x10000, which makes 0x1F600.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*trailing - 0xDC00);
    }
    // An escaped zero reaches the sink like any other character.
    sink.code_point(code_point);
    return true;
  }

  // Reads past the bytes that stand as they are: eight at a time while none needs a look, and
  // whole valid UTF-8 sequences. Fails at a bad sequence.
  bool skip_plain_bytes() {
    while (!at_end()) {
      // Used only while eight bytes are left, as the copy must not run past the text. The last few
      // bytes, and a word that holds anything special, are taken one character at a time below.
      if (std::uint64_t word = 0; pos_ + sizeof word <= text_.size()) {
        std::memcpy(&word, text_.data() + pos_, sizeof word);
        if (plain_string_word(word)) {
          pos_ += sizeof word;
          continue;
        }
      }
      // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
      // without this cast.
      const auto c = static_cast<unsigned char>(peek());
      // True means only that no bad sequence was met; parse_string looks at pos_ itself to tell a
      // quote, an escape, a control character and the end apart.
      if (c == '"' || c == '\\' || c < 0x20) return true;
      if (c < 0x80) {
        ++pos_;
        continue;
      }
      const utf8::Sequence sequence = utf8::inspect_sequence(text_, pos_);
      if (!sequence.valid) return fail(kInvalidUnicode);
      pos_ += sequence.length;
    }
    return true;
  }

  template <typename Sink>
  bool parse_string(Sink& sink) {
    ++pos_;
    sink.open();
    while (true) {
      const std::size_t run_start = pos_;
      const bool plain = skip_plain_bytes();
      // Comes before the test of plain, so the good characters ahead of a bad sequence still reach
      // the sink. The sink gets a view into text_, not a copy, and never an empty one.
      if (pos_ > run_start) sink.plain(text_.substr(run_start, pos_ - run_start));
      if (!plain) return false;
      if (at_end()) return fail(kEofString);
      const char c = peek();
      if (c == '"') {
        ++pos_;
        sink.close();
        return true;
      }
      if (c == '\\') {
        ++pos_;
        if (!parse_escape(sink)) return false;
      } else {
        // Only a byte below 0x20 is left at this point. A raw line feed is therefore refused
        // before it is counted, and the line reported is the one it ends.
        return fail(kControlCharacter);
      }
    }
  }

  // The parts of a scanned number. digits_start and digits_end enclose the integer part alone,
  // without the sign; text covers the whole literal with sign, fraction and exponent.
  struct NumberLiteral {
    std::size_t start = 0;
    std::size_t digits_start = 0;
    std::size_t digits_end = 0;
    bool negative = false;
    bool integral = true;
    std::string_view text;
  };

  // Checks the spelling alone and converts nothing, so both ways of reading refuse the same
  // literals. Whatever follows the number is left to the caller.
  bool scan_number(NumberLiteral& number) {
    number.start = pos_;
    number.negative = peek() == '-';
    if (number.negative) ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(peek())) return fail(kInvalidNumber);
    number.digits_start = pos_;
    if (peek() == '0') {
      ++pos_;
      // A zero must stand alone before the point: "01" fails at its second digit, while "0", "-0"
      // and "0.5" pass.
      if (!at_end() && is_digit(peek())) return fail(kInvalidNumber);
    } else {
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    number.digits_end = pos_;
    if (!at_end() && peek() == '.') {
      number.integral = false;
      ++pos_;
      if (at_end()) return fail(kEofValue);
      if (!is_digit(peek())) return fail(kInvalidNumber);
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      // An exponent makes the number a double even when its value is whole, as in "1e2".
      number.integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return fail(kEofValue);
      if (!is_digit(peek())) return fail(kInvalidNumber);
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    number.text = text_.substr(number.start, pos_ - number.start);
    return true;
  }

  // An integer literal inside the unsigned or the signed 64-bit range, as its value.
  std::optional<Value> integer_value(const NumberLiteral& number) const {
    if (!number.integral) return std::nullopt;
    std::uint64_t magnitude = 0;
    const char* first = text_.data() + number.digits_start;
    const char* last = text_.data() + number.digits_end;
    // Fails beyond 18446744073709551615, and the caller then reads the literal as a double.
    if (std::from_chars(first, last, magnitude).ec != std::errc()) return std::nullopt;
    constexpr auto kNegativeLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (!number.negative) return Value(magnitude);
    // Subtracting in unsigned arithmetic wraps, and the cast gives the negative value: 5 becomes
    // 2^64 - 5 and then -5. It also works for 2^63, the lowest signed value, whose positive
    // counterpart does not fit. "-0" is left out because an integer would lose its sign.
    if (magnitude != 0 && magnitude <= kNegativeLimit) return Value(static_cast<std::int64_t>(0 - magnitude));
    return std::nullopt;
  }

  bool parse_number(Value& out) {
    NumberLiteral number;
    if (!scan_number(number)) return false;
    if (auto integer = integer_value(number)) {
      out = std::move(*integer);
      return true;
    }
    double value = 0;
    if (!parse_double(number, value)) return false;
    out = Value(value);
    return true;
  }

  // An integer in range, and a short plain decimal that the writer spells as written, are copied
  // without being converted.
  bool rewrite_number() {
    NumberLiteral number;
    if (!scan_number(number)) return false;
    constexpr std::size_t kDigitsInBothRanges = 18;  // only "0" starts with a zero, and "-0" is a double
    // Eighteen nines are below 2^63, so up to that length no conversion is needed to know that the
    // integer fits with either sign.
    const bool short_integer = number.integral && number.digits_end - number.digits_start <= kDigitsInBothRanges &&
                               !(number.negative && text_[number.digits_start] == '0');
    // The tests run from cheapest to dearest. Comparing with true sends both a false and an empty
    // answer on to the conversion, so "1.50" is converted. The minus is cut off because
    // plain_decimal_is_written takes a literal without it.
    if (short_integer || integer_value(number) ||
        (!number.integral && plain_decimal_is_written(number.text.substr(number.negative ? 1 : 0)) == true)) {
      rewriter_->number_as_written(number.text);
      return true;
    }
    double value = 0;
    if (!parse_double(number, value)) return false;
    rewriter_->number(value, number.text);
    return true;
  }

  bool parse_double(const NumberLiteral& number, double& value) {
    const std::string_view literal = number.text;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // std::from_chars gives the same code for too large and too small and leaves value untouched,
    // so the literal itself has to tell which it was.
    if (ec == std::errc::result_out_of_range) {
      if (overflows(literal)) {
        // Goes back so that the fault is reported at the number's first character.
        pos_ = number.start;
        return fail(kNumberOutOfRange);
      }
      // Too close to zero is no fault: "-1e-400" reads as zero and keeps its sign.
      value = literal.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != literal.data() + literal.size()) {
      pos_ = number.start;
      return fail(kInvalidNumber);
    }
    return true;
  }

  // Tells an out-of-range literal that is too large from one too close to zero: the position of
  // its first significant digit relative to the point, shifted by the exponent.
  static bool overflows(std::string_view literal) {
    std::size_t i = literal.front() == '-' ? 1 : 0;
    // Ends as the count of digits from the first significant one to the point, or as minus the
    // count of zeros right after the point: 3 for "123.4", -2 for "0.001".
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
      // Reads the sign and steps over it; scan_number has made sure that a digit follows.
      if (literal[i] == '+' || literal[i] == '-') exponent_negative = literal[i++] == '-';
      // Caps the exponent at every digit, so that one written with very many digits cannot
      // overflow the arithmetic.
      constexpr long long kSaturation = 1'000'000'000;
      for (; i < literal.size(); ++i) exponent = std::min(kSaturation, exponent * 10 + (literal[i] - '0'));
      if (exponent_negative) exponent = -exponent;
    }
    // For "1e400" this is 1 + 400, too large; for "0.001e-400" it is -2 - 400, too small. The sign
    // means something only for literals already known to be out of range.
    return magnitude + exponent > 0;
  }

  std::string_view text_;
  // The writable way to the string that text_ views; null, like rewriter_, when the text is only
  // read.
  std::string* rewritten_text_ = nullptr;
  std::string_view rewritten_key_;
  CompactRewriter* rewriter_ = nullptr;
  MemberCheck* check_ = nullptr;
  // Set at the first member under the key, whatever the check answers.
  bool offered_ = false;
  bool member_checked_ = false;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;  // where the line of pos_ begins
  // Must not be empty after a fault, since ParseResult::ok() tells success by an empty error.
  std::string error_;
  std::size_t error_pos_ = 0;
  std::string failed_member_;
};

}  // namespace

// The end is told by the view's size, so the text needs no zero after it.
ParseResult parse(std::string_view text) { return Parser(text).run(); }

ParseResult parse_rewriting_member(std::string& text, std::string_view key, CompactRewriter& rewriter,
                                   MemberCheck* check) {
  // A fault that comes after the member's value is found only once the rewriter has been handed
  // that value, so a refused text may already have been changed.
  return Parser(text, key, rewriter, check).run();
}

}  // namespace orvane::json
