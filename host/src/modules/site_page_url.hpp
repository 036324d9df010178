// Whether a text names an HTTPS page of Zarn's site or of one of its sub-domains.
#pragma once

#include <optional>
#include <string_view>

#include "url/url.hpp"

namespace orvane::commands {

// The parsed URL when it is https, without user name or password, on port 443, and its host is the
// site domain or ends with "." and the site domain; nothing otherwise. Path, query and fragment
// are not looked at.
std::optional<url::Url> parse_site_page_url(std::string_view text);

}  // namespace orvane::commands
