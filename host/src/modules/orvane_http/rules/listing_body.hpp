// The body of a listing creation: exactly the eight members of a new listing, for an item of the
// shared stash, checked before it may leave the host.
#pragma once

#include <string_view>

namespace orvane::http {

// A body that repeats a member name anywhere is refused: the reader would keep the last of them,
// the market might read the first.
bool validate_listing_body(std::string_view body);

}  // namespace orvane::http
