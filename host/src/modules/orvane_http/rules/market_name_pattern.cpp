/*
 * Proves that a pattern can match only a literal name, by checking the anchors, decoding the text
 * between them and walking it character by character. The length check comes first, so front, back
 * and the size minus 2 are sound.
 */
#include "modules/orvane_http/rules/market_name_pattern.hpp"

#include <cstddef>

#include "modules/orvane_http/gateway_texts.hpp"
#include "utf8/utf8.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kMinPatternBytes = 3;
constexpr std::size_t kMaxPatternBytes = 502;
constexpr std::u32string_view kSpecialCharacters = U".*+?^${}()|[]\\";

bool is_special(char32_t c) { return kSpecialCharacters.find(c) != std::u32string_view::npos; }
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

Failure refused() { return Failure{kInvalidMarketQuery}; }

}  // namespace

Result<> validate_name_regex(std::string_view pattern) {
  if (pattern.size() < kMinPatternBytes || pattern.size() > kMaxPatternBytes) return refused();
  if (pattern.front() != '^' || pattern.back() != '$') return refused();
  const auto body = utf8::decode(pattern.substr(1, pattern.size() - 2));
  if (!body) return refused();
  for (std::size_t i = 0; i < body->size(); ++i) {
    const char32_t c = (*body)[i];
    if (c == '\\') {
      // The character after a backslash is never the final "$".
      if (i + 1 >= body->size() || !is_special((*body)[i + 1])) return refused();
      // Steps over the escaped character, which would otherwise be refused as a bare special one:
      // in "^a\.b$" the dot is accepted only through its backslash.
      ++i;
    } else if (is_control(c) || is_special(c)) {
      return refused();
    }
  }
  return Done{};
}

}  // namespace orvane::http
