// Skipping the bytes of a JSON string that stand as they are, eight at a time.
#pragma once

#include <cstdint>

namespace orvane::json {

// True when none of the eight bytes needs a look of its own in a string: no quote, backslash,
// control character or byte of a multi-byte sequence. Exact, as every byte is below 0x80 when the
// high bits are clear.
inline bool plain_string_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v; };
  const std::uint64_t flagged = word | has_zero_byte(word ^ (kOnes * '"')) | has_zero_byte(word ^ (kOnes * '\\')) |
                                ((word - kOnes * 0x20) & ~word);
  return (flagged & kHighBits) == 0;
}

}  // namespace orvane::json
