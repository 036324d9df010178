// The page's request record, as the request command reads it from its `request` argument.
#pragma once

#include <optional>
#include <string>

namespace orvane::http {

struct HttpRequest {
  std::string id;
  std::string url;
  std::string method;
  std::optional<std::string> body;
  std::optional<std::string> bearer;
};

}  // namespace orvane::http
