// The UTC time stamp form the market accepts: YYYY-MM-DDTHH:MM:SSZ, optionally with .mmm before Z.
#pragma once

#include <string_view>

namespace orvane::http {

bool validate_iso_timestamp(std::string_view text);

}  // namespace orvane::http
