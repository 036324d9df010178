// Runs the JSON reader and the request reader on arbitrary text. The first byte chooses: even, the
// reader alone, whose accepted values must read back from their compact text as themselves, and
// which the compact-form check may recognise only when it is that compact text; odd, the text read as the request
// command's `request` argument. The seeds are in seeds/readers.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/compact_form.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "modules/orvane_http/rules/request_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto parsed = orvane::json::parse(text);
  if (!parsed.ok()) {
    if (!parsed.value.is_null() || orvane::json::is_compact_form(text)) std::abort();
    return 0;
  }
  if (data[0] % 2 == 0) {
    const auto compact = orvane::json::to_compact(parsed.value);
    const auto again = orvane::json::parse(compact);
    if (!again.ok() || orvane::json::to_compact(again.value) != compact) std::abort();
    if (orvane::json::is_compact_form(text) && text != compact) std::abort();
    return 0;
  }
  const auto request = orvane::http::http_request_arg(parsed.value);
  if (!request && request.error().empty()) std::abort();
  return 0;
}
