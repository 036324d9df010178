// Finds a member name that occurs twice in one object of a JSON text. The reader keeps the last of
// such members while a server may read the first, so a checked body must not carry any.
#pragma once

#include <string_view>

namespace orvane::http {

// The text must be one the JSON reader accepted; names are compared decoded.
bool has_repeated_json_key(std::string_view json_text);

}  // namespace orvane::http
