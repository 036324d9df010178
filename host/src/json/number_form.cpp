#include "json/number_form.hpp"

#include <cstddef>

namespace orvane::json {

// Most fractions are short plain decimals. With at most 15 significant digits a decimal reads as a
// double whose shortest round-trip digits are its own, so the writer lays out exactly those digits:
// no leading zero before them, no trailing zero after the point (bar the one of "5.0"), plain while
// the magnitude lies in its range.
std::optional<bool> plain_decimal_is_written(std::string_view unsigned_literal) {
  constexpr std::size_t kSureDigits = 15;
  constexpr std::size_t kMaxLeadingFractionZeros = 4;  // 0.0000d still plain, 0.00000d not
  constexpr std::size_t kMaxIntegerDigits = 16;
  const std::size_t point = unsigned_literal.find('.');
  if (point == std::string_view::npos || unsigned_literal.find_first_of("eE") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view whole = unsigned_literal.substr(0, point);
  const std::string_view fraction = unsigned_literal.substr(point + 1);
  if (fraction == "0") {  // "5.0", "0.0", "1200.0"
    if (whole.size() > kMaxIntegerDigits) return false;
    const std::size_t significant = whole.find_last_not_of('0') + 1;  // 0 for "0"
    if (significant > kSureDigits) return std::nullopt;
    return true;
  }
  if (fraction.back() == '0') return false;
  if (whole != "0") {
    if (whole.size() > kMaxIntegerDigits) return false;
    if (whole.size() + fraction.size() > kSureDigits) return std::nullopt;
    return true;
  }
  const std::size_t zeros = fraction.find_first_not_of('0');
  if (zeros > kMaxLeadingFractionZeros) return false;
  if (fraction.size() - zeros > kSureDigits) return std::nullopt;
  return true;
}

}  // namespace orvane::json
