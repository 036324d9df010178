/*
 * Builds the JSON answer for a response by hand, with the fields in the fixed order status, body,
 * retryAfter. Both texts go through append_json_string, which escapes quotes, backslashes and
 * control characters and copies other bytes unchanged.
 */
#include "modules/orvane_http/native_response.hpp"

#include <cstdio>

namespace orvane::http {
namespace {

constexpr std::size_t kInitialBufferBytes = 128;

void append_json_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would be
        // escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[7];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string serialize_native_response(const NativeResponse& response) {
  std::string out;
  out.reserve(kInitialBufferBytes);
  out += "{\"status\":";
  out += std::to_string(response.status);
  out += ",\"body\":";
  append_json_string(out, response.body);
  out += ",\"retryAfter\":";
  // A missing value becomes null, which keeps it apart from an empty text.
  if (response.retry_after) {
    append_json_string(out, *response.retry_after);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

}  // namespace orvane::http
