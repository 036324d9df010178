// Shared pieces of the URL parser's comparison tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::http::testing {

inline std::filesystem::path repo_root() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// True when a URL's host would need IDNA processing, which our parser refuses on purpose: the
// authority holds non-ASCII text or a percent-escaped byte above 0x7F, or the reference parser
// produced a punycode label.
inline bool needs_idna(std::string_view raw_input, std::string_view reference_host) {
  if (reference_host.starts_with("xn--") || reference_host.find(".xn--") != std::string_view::npos) return true;
  std::string input;
  for (const char c : raw_input) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }
  const std::size_t colon = input.find(':');
  if (colon == std::string_view::npos) return false;
  std::size_t start = colon + 1;
  while (start < input.size() && (input[start] == '/' || input[start] == '\\')) ++start;
  const std::size_t end = input.find_first_of("/\\?#", start);
  const std::string_view authority =
      std::string_view(input).substr(start, end == std::string_view::npos ? end : end - start);
  for (std::size_t i = 0; i < authority.size(); ++i) {
    const auto c = static_cast<unsigned char>(authority[i]);
    if (c >= 0x80) return true;
    if (c == '%' && i + 1 < authority.size() &&
        std::string_view("89abcdefABCDEF").find(authority[i + 1]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace orvane::http::testing
