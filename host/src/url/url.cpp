/*
 * Parses http and https URLs into their parts and joins such parts into one string again.
 * parse_url decodes and cleans the input, then moves one index, p, forward through scheme,
 * authority, path, query and fragment, each section starting where the one before it stopped. User
 * info, path, query and fragment are percent-encoded with their own character sets as they are
 * stored, and the host comes back finished from parse_special_host, so href only adds separators.
 */
#include "url/url.hpp"

#include <vector>

#include "url/url_host.hpp"
#include "utf8/utf8.hpp"

namespace orvane::url {

namespace {

constexpr std::uint16_t kHttpDefaultPort = 80;
constexpr std::uint16_t kHttpsDefaultPort = 443;
constexpr std::uint32_t kMaxPort = 65535;

// Besides the controls this takes in DEL and everything beyond ASCII. The other sets build on it,
// so a character outside them is plain ASCII.
bool in_c0_control_set(char32_t c) { return c <= 0x1F || c > 0x7E; }
bool in_fragment_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(char32_t c) { return in_query_set(c) || c == '\''; }
bool in_path_set(char32_t c) { return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
// Holds the delimiters of the authority, so that a user name with "@" or ":" in it does not change
// where the host begins when the result is parsed again.
bool in_userinfo_set(char32_t c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '^' || c == '|';
}

// Escapes the UTF-8 bytes of a character, not its code point: U+00E9 becomes "%C3%A9". None of the
// sets contains "%", so escapes already in the input pass through and are not escaped twice.
void percent_encode(std::string& out, char32_t c, bool (*in_set)(char32_t)) {
  if (!in_set(c)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  utf8::append(bytes, c);
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
}

std::string encode_all(std::u32string_view text, bool (*in_set)(char32_t)) {
  std::string out;
  for (const char32_t c : text) percent_encode(out, c, in_set);
  return out;
}

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_slash(char32_t c) { return c == '/' || c == '\\'; }

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Escaped dots count as dots, so "%2e%2e" climbs a level just as ".." does.
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
         equals_ignoring_ascii_case(s, "%2e%2e");
}

// Leading and trailing C0 controls and spaces go, and so do tabs and newlines anywhere.
std::u32string clean_input(const std::u32string& raw) {
  std::size_t begin = 0;
  std::size_t end = raw.size();
  while (begin < end && raw[begin] <= 0x20) ++begin;
  while (end > begin && raw[end - 1] <= 0x20) --end;
  std::u32string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = raw[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

}  // namespace

std::string Url::href() const {
  std::string out = scheme + "://";
  // A password without a user name still needs the "@" and is written as ":password@".
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  // Tests for presence, not for content: an empty query still writes its "?".
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view input) {
  const auto decoded = utf8::decode(input);
  if (!decoded) return std::nullopt;
  const std::u32string in = clean_input(*decoded);
  const std::size_t n = in.size();
  std::size_t p = 0;
  Url url;

  // Scheme.
  if (n == 0 || !is_ascii_alpha(in[0])) return std::nullopt;
  while (p < n && (is_ascii_alpha(in[p]) || is_ascii_digit(in[p]) || in[p] == '+' || in[p] == '-' || in[p] == '.')) {
    char32_t c = in[p++];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    url.scheme.push_back(static_cast<char>(c));
  }
  if (p >= n || in[p] != ':') return std::nullopt;
  ++p;
  std::uint16_t default_port = 0;
  if (url.scheme == kHttpScheme) {
    default_port = kHttpDefaultPort;
  } else if (url.scheme == kHttpsScheme) {
    default_port = kHttpsDefaultPort;
  } else {
    return std::nullopt;
  }

  // Special schemes take any run of slashes and backslashes before the authority.
  while (p < n && is_slash(in[p])) ++p;

  // Authority: user info up to the last "@", then host and port.
  std::size_t authority_end = p;
  while (authority_end < n && !is_slash(in[authority_end]) && in[authority_end] != '?' && in[authority_end] != '#') {
    ++authority_end;
  }
  // The last "@" ends the user info. In "a@b@c" the host is "c" and the user name becomes "a%40b".
  std::size_t host_start = p;
  for (std::size_t i = p; i < authority_end; ++i) {
    if (in[i] == '@') host_start = i + 1;
  }
  if (host_start != p) {
    // The length leaves out the "@" itself. Only the first colon separates the password; later
    // ones belong to it and are escaped.
    const std::u32string_view userinfo(in.data() + p, host_start - 1 - p);
    const std::size_t colon = userinfo.find(U':');
    url.username = encode_all(userinfo.substr(0, colon), in_userinfo_set);
    if (colon != std::u32string_view::npos) url.password = encode_all(userinfo.substr(colon + 1), in_userinfo_set);
    if (host_start == authority_end) return std::nullopt;
  }
  std::size_t host_end = host_start;
  // Colons inside brackets belong to an IPv6 address: "[::1]:8080" splits into "[::1]" and port
  // 8080.
  bool inside_brackets = false;
  while (host_end < authority_end && (inside_brackets || in[host_end] != ':')) {
    if (in[host_end] == '[') inside_brackets = true;
    if (in[host_end] == ']') inside_brackets = false;
    ++host_end;
  }
  if (host_end == host_start) return std::nullopt;
  const auto host = parse_special_host(std::u32string_view(in.data() + host_start, host_end - host_start));
  if (!host) return std::nullopt;
  url.host = *host;
  // The loop above stopped before the end of the authority, so host_end stands on the colon. A
  // colon with no digits after it is accepted and leaves the port absent.
  if (host_end < authority_end) {
    std::uint32_t port = 0;
    bool any_digit = false;
    for (std::size_t i = host_end + 1; i < authority_end; ++i) {
      if (!is_ascii_digit(in[i])) return std::nullopt;
      port = port * 10 + (in[i] - '0');
      // Checking after each digit also prevents overflow, since port is at most 65535 before the
      // next multiplication.
      if (port > kMaxPort) return std::nullopt;
      any_digit = true;
    }
    if (any_digit && port != default_port) url.port = static_cast<std::uint16_t>(port);
  }
  p = authority_end;

  // Path, with dot segments resolved as they are met.
  if (p < n && is_slash(in[p])) ++p;
  std::vector<std::string> segments;
  std::string buffer;
  // "/a/./b/../c" keeps "a", drops ".", adds "b", removes it again at ".." and ends with "c",
  // giving "/a/c". An empty path still adds one empty segment, so the result is at least "/".
  for (;;) {
    const bool at_end = p >= n;
    const char32_t c = at_end ? 0 : in[p];
    if (at_end || is_slash(c) || c == '?' || c == '#') {
      if (is_double_dot_segment(buffer)) {
        // At the root there is nothing to remove, and the ".." is dropped.
        if (!segments.empty()) segments.pop_back();
        // A dot segment that ends the path leaves an empty segment, which keeps the closing slash:
        // "/a/b/.." becomes "/a/".
        if (at_end || !is_slash(c)) segments.emplace_back();
      } else if (is_single_dot_segment(buffer)) {
        if (at_end || !is_slash(c)) segments.emplace_back();
      } else {
        segments.push_back(buffer);
      }
      buffer.clear();
      if (at_end || !is_slash(c)) break;
    } else {
      percent_encode(buffer, c, in_path_set);
    }
    ++p;
  }
  for (const auto& segment : segments) url.path += "/" + segment;

  if (p < n && in[p] == '?') {
    const std::size_t start = ++p;
    while (p < n && in[p] != '#') ++p;
    url.query = encode_all(std::u32string_view(in.data() + start, p - start), in_special_query_set);
  }
  if (p < n && in[p] == '#') {
    ++p;
    url.fragment = encode_all(std::u32string_view(in.data() + p, n - p), in_fragment_set);
  }
  return url;
}

}  // namespace orvane::url
