// The host's JSON reader: every command argument, stored payload and response body goes through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/compact_rewriter.hpp"
#include "json/value.hpp"

namespace orvane::json {

// Deepest nesting of arrays and objects a text may hold, counted from the outermost value.
inline constexpr int kMaxNestingDepth = 127;

struct ParseResult {
  Value value;        // null when the text was refused
  std::string error;  // the fault and where, "… at line L column C"; empty on success
  // On a refusal, the key of the outermost object's member whose value held the fault; empty when
  // the fault lay elsewhere (outside any such value, or in a key).
  std::string member;
  // The rewritten member's value was taken as it stands by the check it was offered to first, and
  // the text is as it came: no value was rewritten.
  bool member_checked = false;
  bool ok() const { return error.empty(); }
};

// Offered the rewritten member's value first: takes it as it stands when it can, answering where
// it ends, and the reader then goes on from there; otherwise the value is rewritten.
class MemberCheck {
 public:
  virtual ~MemberCheck() = default;
  // The value at text[at], nested in depth arrays and objects.
  virtual std::optional<std::size_t> check(std::string_view text, std::size_t at, int depth) = 0;
};

// Reads one JSON value. Only blanks (space, tab, line feed, carriage return) may follow it; a key
// repeated within an object keeps its last value; NaN, infinities and overflowing literals are
// refused; texts must be valid UTF-8.
ParseResult parse(std::string_view text);

// Reads text as parse does, faults and their places included, except that the value of each member
// under key of the outermost object is not read into a value but handed to rewriter, which writes
// it in the writer's compact form over its own text; the member holds null in the value read.
// A check, when given, is offered the first such value before it is rewritten.
ParseResult parse_rewriting_member(std::string& text, std::string_view key, CompactRewriter& rewriter,
                                   MemberCheck* check = nullptr);

}  // namespace orvane::json
