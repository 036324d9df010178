// A large answer crosses from the host to the page compressed as raw DEFLATE, about fifteen times
// smaller, and the page inflates it natively: a large load takes less time and memory than as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/bridge/command.hpp"

namespace orvane::framework {

// The fastest level, which still packs a ledger text to about a fifteenth.
inline constexpr int kAnswerPackingLevel = 1;
// A shorter answer crosses as text, since packing it saves no time (measured through the window).
inline constexpr std::size_t kPackedAnswerMinBytes = std::size_t{256} * 1024;
inline constexpr const char* kAnswerNotPacked = "the answer could not be compressed for the page";

// The raw DEFLATE stream of text; nothing when the compressor cannot be had.
std::optional<std::string> deflate_raw(std::string_view text);

// The bytes in base64, with padding: a script message's reply carries texts, not bytes, and the page
// decodes base64 natively.
std::string base64(std::string_view bytes);

// A successful answer of at least kPackedAnswerMinBytes, packed and written in base64; any other as
// it is, with the text to be kept held as call_base.hpp says.
Answer pack_answer(Answer answer);

}  // namespace orvane::framework
