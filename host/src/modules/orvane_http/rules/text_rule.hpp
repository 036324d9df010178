// The gateway's text rule and blank test, over UTF-8 texts counted in Unicode scalar values.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::http {

inline constexpr std::size_t kTextLimit = 500;
inline constexpr std::size_t kShortTextLimit = 100;

// A character with the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// Empty, or only White_Space characters. Invalid UTF-8 bytes count as non-blank characters.
bool is_blank(std::string_view text);

// The number of characters; an invalid byte sequence counts as one character.
std::size_t count_scalar_values(std::string_view text);

// Not blank, at most `limit` characters over the whole untrimmed text, and no U+0000.
bool obeys_text_rule(std::string_view text, std::size_t limit);

// The text rule with the limits 500 and 100.
bool is_valid_text(std::string_view text);
bool is_valid_short_text(std::string_view text);

}  // namespace orvane::http
