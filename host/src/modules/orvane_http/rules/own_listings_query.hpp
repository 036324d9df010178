// The lookup of the user's own listings by item hash, sent before a listing is created and when
// the outcome of an uncertain one is recovered.
#pragma once

#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

// Done when the URL's query is exactly an own-listings lookup, else "INVALID_MARKET_QUERY"; only the
// query is read.
Result<> validate_own_listings(const url::Url& url);

}  // namespace orvane::http
