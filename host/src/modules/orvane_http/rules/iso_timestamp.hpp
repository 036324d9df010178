// The UTC time stamp form the market accepts: YYYY-MM-DDTHH:MM:SSZ, optionally with .mmm before Z.
#pragma once

#include <string_view>

#include "result.hpp"

namespace orvane::http {

// Done for such a time stamp, else the market search's refusal "INVALID_MARKET_QUERY"; the listing
// body rule, which also reads time stamps, answers its own refusal instead.
Result<> validate_iso_timestamp(std::string_view text);

}  // namespace orvane::http
