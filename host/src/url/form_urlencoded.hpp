// The application/x-www-form-urlencoded parser of the WHATWG URL standard.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::url {

using QueryPair = std::pair<std::string, std::string>;

// The (name, value) pairs of a query, in order and with their repeats: split at "&" with empty
// pieces skipped, split at the first "=", "+" read as a space, "%XX" read as a byte, then the
// bytes read as UTF-8 with U+FFFD in place of every invalid sequence.
std::vector<QueryPair> parse_form_urlencoded(std::string_view query);

}  // namespace orvane::url
