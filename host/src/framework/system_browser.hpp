// Opens addresses with the desktop's default handler for their scheme (for https, the system browser).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvane::framework {

// Hands the address to the system and returns once it accepted or refused; the system's error text
// when it refused. It may block, so call it from the blocking pool.
using UrlOpener = std::function<std::optional<std::string>(const std::string& url)>;

std::optional<std::string> open_in_system_browser(const std::string& url);

}  // namespace orvane::framework
