/*
 * Collects status and two header fields from lines fed in the order they arrive. A status line
 * starts a head and clears what the previous one left, field lines fill it, and an empty line ends
 * it. After an interim head the object waits for another status line; after a final one it is
 * complete and ignores further lines. Malformed fields are passed over rather than reported.
 */
#include "modules/orvane_http/transport/response_head.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvane::http {
namespace {

constexpr std::string_view kStatusLinePrefix = "HTTP/";
constexpr std::string_view kRetryAfter = "retry-after";
constexpr std::string_view kContentLength = "content-length";

std::string_view without_line_ending(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Only the first argument is lowered, so the second must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

bool is_printable_header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

bool ResponseHead::feed_line(std::string_view line) {
  if (complete_) return false;  // trailer fields after the body
  const std::string_view content = without_line_ending(line);
  // Tested before the field reading, because a status line is the sign that a new head begins.
  if (content.starts_with(kStatusLinePrefix)) {
    start_head(content);
    return false;
  }
  if (content.empty()) {
    if (status_ >= 100 && status_ <= 199) return false;  // an interim head; the final one follows
    complete_ = true;
    return true;
  }
  read_field(content);
  return false;
}

// The reset keeps fields of an interim head out of the final one: a Retry-After sent with a 103 is
// gone once the 200 line arrives.
void ResponseHead::start_head(std::string_view status_line) {
  status_ = 0;
  retry_after_seen_ = false;
  retry_after_.reset();
  content_length_.reset();
  const auto blank = status_line.find(' ');
  if (blank == std::string_view::npos) return;
  // The three characters after the first blank: "HTTP/1.1 404 Not Found" and "HTTP/2 404" both
  // give "404".
  const std::string_view code = status_line.substr(blank + 1, 3);
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
  // The number must use up the whole piece, so "20x" leaves the status at 0. Such a head still
  // completes at its empty line, but is_success is false.
  if (error == std::errc() && end == code.data() + code.size()) status_ = value;
}

void ResponseHead::read_field(std::string_view line) {
  const auto colon = line.find(':');
  // A line without a colon is not a field and changes nothing.
  if (colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trim_blanks(line.substr(colon + 1));
  if (equals_ignoring_case(name, kRetryAfter)) {
    if (retry_after_seen_) return;  // the first field decides, even when it is refused
    retry_after_seen_ = true;
    if (is_printable_header_text(value)) retry_after_.emplace(value);
  } else if (equals_ignoring_case(name, kContentLength)) {
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Only a value made wholly of digits that fits in 64 bits is taken; "12, 12" or "-1" leaves
    // the stored length as it was. Unlike Retry-After, a later readable field replaces an earlier
    // one.
    if (error == std::errc() && end == value.data() + value.size()) content_length_ = length;
  }
}

}  // namespace orvane::http
