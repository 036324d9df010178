// A large answer crosses from the host to the page compressed as raw DEFLATE: the web view hands a
// response body over in small reads, so a month's ledger of 15 MB took about half a second as
// text, while its compressed form is about fifteen times smaller and the page inflates it natively.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::framework {

// The fastest level: it compresses a ledger text at several hundred MB/s and still to about a
// fifteenth, which is what the hand-over's time depends on.
inline constexpr int kAnswerPackingLevel = 1;

// The raw DEFLATE stream of text; nothing when the compressor cannot be had.
std::optional<std::string> deflate_raw(std::string_view text);

}  // namespace orvane::framework
