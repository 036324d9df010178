/*
 * Judges texts by decoded characters rather than bytes. Blank test and count both go through
 * for_each_character, so they see the same characters even in malformed input. The text rule joins
 * them with a search for zero bytes.
 */
#include "modules/orvane_http/rules/text_rule.hpp"

#include <string>

#include "utf8/utf8.hpp"

namespace orvane::http {

namespace {

// Calls visit on each character; an invalid sequence is handed over as U+FFFD.
template <typename Visit>
void for_each_character(std::string_view text, Visit visit) {
  const auto decoded = utf8::decode(text);
  if (decoded) {
    for (const char32_t c : *decoded) visit(c);
    return;
  }
  // The second decoding is dereferenced unchecked, so repair must return text that decodes.
  const auto repaired = utf8::decode(utf8::repair(text));
  for (const char32_t c : *repaired) visit(c);
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  // Stays true when no character is visited, which makes an empty text blank.
  bool blank = true;
  for_each_character(text, [&](char32_t c) { blank = blank && is_unicode_white_space(c); });
  return blank;
}

std::size_t count_scalar_values(std::string_view text) {
  std::size_t count = 0;
  for_each_character(text, [&](char32_t) { ++count; });
  return count;
}

bool obeys_text_rule(std::string_view text, std::size_t limit) {
  // A byte search is enough, since UTF-8 uses a zero byte only for U+0000. The limit counts
  // characters: 500 two-byte letters take 1000 bytes and still pass a limit of 500.
  return !is_blank(text) && count_scalar_values(text) <= limit && text.find('\0') == std::string_view::npos;
}

bool is_valid_text(std::string_view text) { return obeys_text_rule(text, kTextLimit); }
bool is_valid_short_text(std::string_view text) { return obeys_text_rule(text, kShortTextLimit); }

}  // namespace orvane::http
