/*
 * Stateless checks over decoded pairs and single values. They compare bytes exactly, so case
 * matters in names and flag values. Failure shows only in the return value: a count, a bool or,
 * for parse_digits, a reserved number.
 */
#include "modules/orvane_http/rules/query_field_checks.hpp"

namespace orvane::http {

std::size_t count_account_keys(const std::vector<url::QueryPair>& pairs) {
  std::size_t count = 0;
  for (const auto& [name, value] : pairs) {
    if (name == "account") ++count;
  }
  return count;
}

bool has_each_flag_once(std::initializer_list<std::string_view> names, const std::vector<url::QueryPair>& pairs) {
  for (const auto name : names) {
    std::size_t count = 0;
    for (const auto& [key, value] : pairs) {
      if (key == name && is_flag_value(value)) ++count;
    }
    if (count != 1) return false;
  }
  return true;
}

bool has_invalid_code_char(std::string_view code) {
  for (const char c : code) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return true;  // any byte of a non-ASCII character lands here as well
  }
  return false;
}

std::uint32_t parse_digits(std::string_view text, std::size_t start, std::size_t end) {
  // An end past the text is cut to its length, but substr throws when start lies beyond it.
  std::string_view digits = text.substr(start, end - start);
  if (digits.empty() || digits == "+" || digits == "-") return kParseDigitsFailure;
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kParseDigitsFailure;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing: at most 4294967295 enters
    // the next multiplication. "4294967295" itself gives the same result as a failure, so the
    // largest number a caller can tell apart is 4294967294.
    if (value > kParseDigitsFailure) return kParseDigitsFailure;
  }
  return static_cast<std::uint32_t>(value);
}

bool is_flag_value(std::string_view value) { return value == "true" || value == "false"; }

}  // namespace orvane::http
