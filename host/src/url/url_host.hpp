// The host parser of the WHATWG URL standard for special schemes: domains, IPv4 and IPv6.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::url {

// The serialized host (a lower-case domain, dotted IPv4, or bracketed IPv6), or nothing when the
// text is no valid host. Domains that would need IDNA processing (non-ASCII, or a label starting
// with "xn--") are refused rather than guessed at: the gateway only ever admits ASCII hosts.
std::optional<std::string> parse_special_host(std::u32string_view input);

}  // namespace orvane::url
