// The market search of a price check: the only family of market queries besides the
// own-listings lookup that the gateway lets through.
#pragma once

#include "url/url.hpp"

namespace orvane::http {

// True when the URL's query is exactly a market search; only the query is read.
bool validate_market_search(const url::Url& url);

}  // namespace orvane::http
