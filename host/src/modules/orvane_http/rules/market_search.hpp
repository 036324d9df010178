// The market search of a price check: the only family of market queries besides the
// own-listings lookup that the gateway lets through.
#pragma once

#include "result.hpp"
#include "url/url.hpp"

namespace orvane::http {

// Done when the URL's query is exactly a market search, else "INVALID_MARKET_QUERY"; only the query
// is read.
Result<> validate_market_search(const url::Url& url);

}  // namespace orvane::http
