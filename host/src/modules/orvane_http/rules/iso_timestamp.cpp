/*
 * Checks a time stamp in two passes. The first fixes the length at 20 or 24 and settles each
 * position as either a given separator or a digit; the second reads the numbers and bounds them
 * against the calendar and the clock. The second pass depends on the first, because read_number
 * subtracts '0' without looking at the character.
 */
#include "modules/orvane_http/rules/iso_timestamp.hpp"

#include <cstddef>
#include <cstdint>

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kShortLength = 20;
constexpr std::size_t kLongLength = 24;
constexpr std::size_t kFractionDot = 19;
constexpr unsigned kFirstYear = 1970;
constexpr std::uint32_t kMaxHour = 23;
constexpr std::uint32_t kMaxMinute = 59;
constexpr std::uint32_t kMaxSecond = 59;

unsigned read_number(std::string_view text, std::size_t start, std::size_t length) {
  unsigned value = 0;
  for (std::size_t i = start; i < start + length; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
  return value;
}

bool is_leap_year(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(unsigned year, unsigned month) {
  switch (month) {
    case 2: return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

// Zero means a digit belongs here. Position 19 depends on the length: it is the last one of 20, so
// 'Z', but the dot of 24, where 'Z' moves to 23.
char expected_separator(std::size_t position, std::size_t length) {
  switch (position) {
    case 4:
    case 7: return '-';
    case 10: return 'T';
    case 13:
    case 16: return ':';
    default: break;
  }
  if (position == length - 1) return 'Z';
  if (length == kLongLength && position == kFractionDot) return '.';
  return 0;
}

Failure refused() { return Failure{kInvalidMarketQuery}; }

}  // namespace

Result<> validate_iso_timestamp(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return refused();
  }
  if (text.size() != kShortLength && text.size() != kLongLength) return refused();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char separator = expected_separator(i, text.size());
    if (separator != 0 ? text[i] != separator : (text[i] < '0' || text[i] > '9')) return refused();
  }
  const unsigned year = read_number(text, 0, 4);
  const unsigned month = read_number(text, 5, 2);
  const unsigned day = read_number(text, 8, 2);
  // The month is bounded before days_in_month sees it, since its default case would give month 13
  // 31 days. 2023-02-29 fails here, 2024-02-29 passes.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return refused();
  if (year < kFirstYear) return refused();
  if (parse_digits(text, 11, 13) > kMaxHour || parse_digits(text, 14, 16) > kMaxMinute ||
      parse_digits(text, 17, 19) > kMaxSecond) {
    return refused();
  }
  return Done{};
}

}  // namespace orvane::http
