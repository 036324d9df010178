// The body of the synchronous command that cancels a page request by its id.
#pragma once

#include <cstddef>
#include <string_view>

#include "modules/orvane_http/http_requests.hpp"
#include "result.hpp"

namespace orvane::http {

inline constexpr std::size_t kMaxRequestIdBytes = 128;

// Done (the command answers null), or the error text, which carries no prefix.
Result<> orvane_http_cancel(HttpRequests& requests, std::string_view id);

}  // namespace orvane::http
