// The lookup of the user's own listings by item hash, sent before a listing is created and when
// the outcome of an uncertain one is recovered.
#pragma once

#include "url/url.hpp"

namespace orvane::http {

// True when the URL's query is exactly an own-listings lookup; only the query is read.
bool validate_own_listings(const url::Url& url);

}  // namespace orvane::http
