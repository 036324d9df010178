// Runs the JSON reader and the request reader on arbitrary text. The first byte chooses: even, the
// reader alone, whose accepted values must read back from their compact text as themselves, and
// which the compact-form check may recognise only when it is that compact text; odd, the text read as the request
// command's `request` argument. Either way the text is also read as a member that is rewritten in place,
// with a scratch room the first byte sets, which must fail as the reader does or give the reader's value
// in compact form, and checked part by part as a document, which may find it in compact form only when
// it is the reader's value in that form, and finds it so again when it comes as a copy of itself. The
// seeds are in seeds/readers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/compact_document.hpp"
#include "json/compact_form.hpp"
#include "json/compact_rewriter.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "modules/orvane_http/rules/request_reader.hpp"

namespace {

bool holds_x(std::string_view key) { return key.find('x') != std::string_view::npos; }

bool any_key_holds_x(const orvane::json::Value& value) {
  if (value.is_array()) {
    for (const auto& element : value.as_array()) {
      if (any_key_holds_x(element)) return true;
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      if (holds_x(key) || any_key_holds_x(member)) return true;
    }
  }
  return false;
}

void check_rewriting(std::string_view text, std::size_t scratch_limit) {
  const std::string outer = "{\"d\":" + std::string(text) + "}";
  const auto read = orvane::json::parse(outer);
  std::string rewritten = outer;
  orvane::json::CompactRewriter rewriter(holds_x, scratch_limit);
  const auto rewriting = orvane::json::parse_rewriting_member(rewritten, "d", rewriter);
  if (rewriting.error != read.error || rewriting.member != read.member) std::abort();
  constexpr std::size_t kDocumentAt = 5;
  const auto checked = orvane::json::check_compact_document(outer, kDocumentAt, 1, holds_x, {}, nullptr);
  const bool whole = checked && checked->end == outer.size() - 1;
  if (whole && !read.ok()) std::abort();
  if (checked && !checked->marked) {
    // The same text sent as a copy of itself takes its parts as checked there, to the same verdict.
    const orvane::json::CopiedSpan itself{.at = 0, .from = 0, .length = outer.size()};
    const auto again =
        orvane::json::check_compact_document(outer, kDocumentAt, 1, holds_x, {&itself, 1}, &checked->checked);
    if (!again || again->end != checked->end || again->marked || again->members != checked->members) std::abort();
  }
  if (!read.ok()) return;
  const auto& value = *read.value.find("d");
  if (whole && (text != orvane::json::to_compact(value) || checked->marked != any_key_holds_x(value))) std::abort();
  const auto& result = rewriter.result();
  if (result.text() != orvane::json::to_compact(value) || result.marked() != any_key_holds_x(value)) std::abort();
  if (!value.is_object()) return;
  for (const auto& [key, member] : value.as_object()) {
    if (result.member(key) != orvane::json::to_compact(member)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  check_rewriting(text, 1 + data[0] / 2);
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
