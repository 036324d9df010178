// Small checks over query pairs and query values that the route and query rules share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "url/form_urlencoded.hpp"

namespace orvane::http {

inline constexpr std::uint32_t kParseDigitsFailure = 0xFFFFFFFF;

// The number of pairs named exactly "account", whatever their values.
std::size_t count_account_keys(const std::vector<url::QueryPair>& pairs);

// True when every name occurs exactly once with the value "true" or "false".
bool has_each_flag_once(std::initializer_list<std::string_view> names, const std::vector<url::QueryPair>& pairs);

// True when a character is not an ASCII letter, an ASCII digit, "_" or "-".
bool has_invalid_code_char(std::string_view code);

// The decimal number in text[start, end) with one optional leading "+", or kParseDigitsFailure
// (also for a number that does not fit in 32 bits).
std::uint32_t parse_digits(std::string_view text, std::size_t start, std::size_t end);

// "true" or "false", exactly.
bool is_flag_value(std::string_view value);

}  // namespace orvane::http
