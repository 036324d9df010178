// How a value is named when it has the wrong type: the "invalid type: …" texts of argument errors.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace orvane::json {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const Value& value);

// "invalid type: ", the value's description, ", expected ", then what was expected.
std::string invalid_type(const Value& value, std::string_view expected);

}  // namespace orvane::json
