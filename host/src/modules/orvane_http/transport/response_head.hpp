// Reads a response's head from the header lines the HTTP client hands over one by one: interim (1xx)
// heads are skipped, and only the final head's status, first Retry-After and Content-Length count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

class ResponseHead {
 public:
  // Takes one line with its line ending; true when it ended the final head.
  bool feed_line(std::string_view line);

  bool complete() const { return complete_; }
  std::uint16_t status() const { return status_; }
  bool is_success() const { return status_ >= 200 && status_ <= 299; }
  const std::optional<std::string>& retry_after() const { return retry_after_; }
  const std::optional<std::uint64_t>& content_length() const { return content_length_; }

 private:
  void start_head(std::string_view status_line);
  void read_field(std::string_view line);

  bool complete_ = false;
  std::uint16_t status_ = 0;
  bool retry_after_seen_ = false;
  std::optional<std::string> retry_after_;
  std::optional<std::uint64_t> content_length_;
};

// A Retry-After value reaches the page only when every byte is a tab or lies in 0x20..0x7E.
bool is_printable_header_text(std::string_view value);

}  // namespace orvane::http
