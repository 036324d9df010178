// The body of a listing creation: exactly the eight members of a new listing, for an item of the
// shared stash, checked before it may leave the host.
#pragma once

#include <string_view>

#include "result.hpp"

namespace orvane::http {

// Done for such a body, else "Unsupported manual request". A body that repeats a member name
// anywhere is refused: the reader would keep the last of them, the market might read the first.
Result<> validate_listing_body(std::string_view body);

}  // namespace orvane::http
