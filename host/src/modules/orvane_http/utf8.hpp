// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
#pragma once

#include <string_view>

namespace orvane::http {

bool is_valid_utf8(std::string_view bytes);

}  // namespace orvane::http
