// Telling, without converting it, whether a short decimal literal is spelled as the writer spells
// the number it reads as.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::json {

// For a literal the reader accepts, without its minus sign: true when it has a point and no exponent
// and the writer writes the double it reads as with exactly these characters, false when the writer
// spells that double otherwise; nothing when that takes the full conversion.
std::optional<bool> plain_decimal_is_written(std::string_view unsigned_literal);

}  // namespace orvane::json
