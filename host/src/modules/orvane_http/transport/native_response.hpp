// The answer to a page request, and its compact JSON form with the keys in the order the page expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "result.hpp"

namespace orvane::http {

struct NativeResponse {
  std::uint16_t status = 0;
  std::string body;                        // empty for every status outside 200..299
  std::optional<std::string> retry_after;  // absent when missing or not printable
};

// What a request ends with: the answer record, or a failure text (sent or maybe sent, so no prefix).
using ManualResult = Result<NativeResponse>;

// {"status":N,"body":"…","retryAfter":"…"|null}, no blanks; standard JSON escapes, other bytes as they are.
std::string serialize_native_response(const NativeResponse& response);

}  // namespace orvane::http
