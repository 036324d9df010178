// The name pattern of a market search by name: "^", the literal name with each pattern
// character escaped by a backslash, "$".
#pragma once

#include <string_view>

namespace orvane::http {

bool validate_name_regex(std::string_view pattern);

}  // namespace orvane::http
