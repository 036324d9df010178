// The page's request record, as the request command reads it from its `request` argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

// The methods the gateway sends.
inline constexpr std::string_view kMethodGet = "GET";
inline constexpr std::string_view kMethodPost = "POST";
inline constexpr std::string_view kMethodDelete = "DELETE";

struct HttpRequest {
  std::string id;
  std::string url;
  std::string method;
  std::optional<std::string> body;
  std::optional<std::string> bearer;
};

}  // namespace orvane::http
