// Reads the request command's `request` argument into an HttpRequest, in its object or array form,
// with the reader messages that the dispatcher puts at the end of its invalid-arguments error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "modules/orvane_http/rules/http_request.hpp"
#include "result.hpp"

namespace orvane::http {

using RequestReadResult = Result<HttpRequest>;

// An object goes to http_request_from_map, an array to http_request_from_seq; anything else is refused.
RequestReadResult http_request_arg(const json::Value& value);

// Members in ascending byte order of their keys; the first fault met decides the message.
RequestReadResult http_request_from_map(const json::Object& members);

// Exactly five elements in field order; body and bearer may be null but not left out.
RequestReadResult http_request_from_seq(const json::Array& elements);

// The field's position 0 to 4, or the message for a key outside the five.
Result<std::size_t> http_request_field(std::string_view key);

}  // namespace orvane::http
