// The name pattern of a market search by name: "^", the literal name with each pattern
// character escaped by a backslash, "$".
#pragma once

#include <string_view>

#include "result.hpp"

namespace orvane::http {

// Done for such a pattern, else "INVALID_MARKET_QUERY".
Result<> validate_name_regex(std::string_view pattern);

}  // namespace orvane::http
