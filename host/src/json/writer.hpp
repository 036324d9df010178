// The host's compact JSON writer: no blanks between tokens, object members in ascending byte order
// of their keys, shortest round-trip numbers, minimal string escapes.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace orvane::json {

void write_compact(std::string& out, const Value& value);
std::string to_compact(const Value& value);

// A string between double quotes with the escapes the writer uses.
void write_string(std::string& out, std::string_view text);

// The shortest decimal text that reads back as the same double: plain digits with a point for
// decimal magnitudes -4 to 16 ("5.0", "0.0001"), otherwise "1e21", "1.5e-7".
std::string format_double(double number);
// The same, appended to out.
void write_double(std::string& out, double number);

}  // namespace orvane::json
