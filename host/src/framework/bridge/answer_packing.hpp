// A large answer crosses from the host to the page compressed as raw DEFLATE, about fifteen times
// smaller, and the page inflates it natively: a 15 MiB load through the window took 0.63-0.65 s as
// text and 0.35-0.42 s packed, and a day-30 ledger's load (15 MB) answered as text left the
// program's own process at a peak of 302-311 MiB, packed at 218-227 MiB.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/bridge/command.hpp"

namespace orvane::framework {

// The fastest level: it compresses a ledger text at several hundred MB/s and still to about a
// fifteenth.
inline constexpr int kAnswerPackingLevel = 1;
// A shorter answer crosses as text, since packing it saves no time: a 64 KiB load took 5-6 ms as
// text and 6-9 ms packed, a 256 KiB one 11-15 ms either way, a 1 MiB one 54-63 ms as text and 33-41
// ms packed.
inline constexpr std::size_t kPackedAnswerMinBytes = std::size_t{256} * 1024;
inline constexpr const char* kAnswerNotPacked = "the answer could not be compressed for the page";

// The raw DEFLATE stream of text; nothing when the compressor cannot be had.
std::optional<std::string> deflate_raw(std::string_view text);

// The bytes in base64, with padding: a script message's reply carries texts, not bytes, and the page
// decodes base64 natively.
std::string base64(std::string_view bytes);

// A successful answer of at least kPackedAnswerMinBytes, packed and written in base64; any other as
// it is. An answer to be kept as the base of the next call keeps its text as it was.
Answer pack_answer(Answer answer);

}  // namespace orvane::framework
