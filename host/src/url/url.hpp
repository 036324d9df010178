// A parsed absolute URL (WHATWG URL record) of the special schemes the gateway speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::url {

inline constexpr std::string_view kHttpScheme = "http";
inline constexpr std::string_view kHttpsScheme = "https";

struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::string host;
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  std::string path;
  std::optional<std::string> query;     // without the leading "?"; empty differs from absent
  std::optional<std::string> fragment;  // without the leading "#"

  // The serialized form, which is what gets sent or opened.
  std::string href() const;
};

// Parses without a base, by the WHATWG URL standard, for the schemes "http" and "https" only.
// Nothing when the input is no URL, is not valid UTF-8, has another scheme, or has a host that
// would need IDNA processing: this parser refuses what it does not support rather than guess.
std::optional<Url> parse_url(std::string_view input);

}  // namespace orvane::url
