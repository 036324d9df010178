// Opens addresses with the desktop's default handler for their scheme (for https, the system browser).
#pragma once

#include <functional>
#include <string>

#include "result.hpp"

namespace orvane::framework {

// Hands the address to the system and returns once it accepted or refused; the failure holds the
// system's error text. It may block, so call it from the blocking pool.
using UrlOpener = std::function<Result<>(const std::string& url)>;

Result<> open_in_system_browser(const std::string& url);

}  // namespace orvane::framework
