/*
 * Builds the JSON text by hand to fix the key order, leaving quoting and escaping of the strings
 * to the JSON writer; status 204 with no body or retry value gives
 * {"status":204,"body":"","retryAfter":null}.
 */
#include "modules/orvane_http/transport/native_response.hpp"

#include "json/writer.hpp"

namespace orvane::http {
namespace {

// Only a starting capacity; longer answers make the string grow.
constexpr std::size_t kInitialBufferBytes = 128;

}  // namespace

std::string serialize_native_response(const NativeResponse& response) {
  std::string out;
  out.reserve(kInitialBufferBytes);
  out += "{\"status\":";
  out += std::to_string(response.status);
  out += ",\"body\":";
  json::write_string(out, response.body);
  out += ",\"retryAfter\":";
  if (response.retry_after) {
    json::write_string(out, *response.retry_after);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

}  // namespace orvane::http
