// The body of the synchronous command that cancels a page request by its id.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "modules/orvane_http/http_requests.hpp"

namespace orvane::http {

inline constexpr std::size_t kMaxRequestIdBytes = 128;

// Nothing on success (the command answers null), else the error text, which carries no prefix.
std::optional<std::string> orvane_http_cancel(std::string_view window_label, HttpRequests& requests,
                                              std::string_view id);

}  // namespace orvane::http
