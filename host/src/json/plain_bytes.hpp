// Skipping the bytes of a JSON string that stand as they are, eight or sixteen at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// How many of the sixteen bytes from bytes on stand as they are before the first that needs a look
// of its own (16 when none does), tested at once in the machine's vector registers where it has them.
inline constexpr std::size_t kPlainBlockBytes = 16;
inline std::size_t plain_string_prefix(const char* bytes) {
  using Block = unsigned char __attribute__((vector_size(kPlainBlockBytes)));
  constexpr unsigned char kFirstPlain = 0x20;
  constexpr unsigned char kFirstMultiByte = 0x80;
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  const auto flagged = (block == '"') | (block == '\\') | (block < kFirstPlain) | (block >= kFirstMultiByte);
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), &flagged, sizeof halves);
  // Each flagged byte is all ones; the first byte in memory is the lowest of a half on a
  // little-endian machine, the highest on a big-endian one.
  const auto plain_bytes = [](std::uint64_t half) {
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(half) : std::countl_zero(half);
    return static_cast<std::size_t>(bits) / 8;
  };
  if (halves[0] != 0) return plain_bytes(halves[0]);
  if (halves[1] != 0) return sizeof halves[0] + plain_bytes(halves[1]);
  return kPlainBlockBytes;
}

}  // namespace orvane::json
