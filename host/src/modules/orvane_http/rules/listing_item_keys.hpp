// The key rule of a listed item: no credential-like key and no key that could reach an object's
// prototype or act as a query operator, at any depth.
#pragma once

#include "json/value.hpp"

namespace orvane::http {

// True when no object key inside the value, through objects and arrays, is refused.
bool has_no_refused_keys(const json::Value& value);

}  // namespace orvane::http
