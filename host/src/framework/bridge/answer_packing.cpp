/*
 * Prepares an answer for its crossing to the page: a large successful one is deflated and then
 * written as base64, while others keep their text. In both cases the text to be kept as a base is
 * set aside uncompressed, since later changes count their offsets in it.
 */
#include "framework/bridge/answer_packing.hpp"

#include <libdeflate.h>

#include <cstdint>
#include <utility>

#include "framework/bridge/call_base.hpp"
#include "unique_handle.hpp"

namespace orvane::framework {

std::optional<std::string> deflate_raw(std::string_view text) {
  UniqueHandle<libdeflate_compressor, libdeflate_free_compressor> compressor(
      libdeflate_alloc_compressor(kAnswerPackingLevel));
  if (!compressor) return std::nullopt;
  // The bound is the worst case for this length, so incompressible text fits too; the real size is
  // cut to afterwards.
  std::string packed(libdeflate_deflate_compress_bound(compressor.get(), text.size()), '\0');
  const std::size_t size =
      libdeflate_deflate_compress(compressor.get(), text.data(), text.size(), packed.data(), packed.size());
  if (size == 0) return std::nullopt;
  packed.resize(size);
  packed.shrink_to_fit();
  return packed;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  // Goes through unsigned char, as a byte from 0x80 up could otherwise sign-extend and spoil the
  // group's higher bits.
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
  }
  if (const std::size_t left = bytes.size() - at; left > 0) {
    // Missing bytes count as zero bits and "=" marks them: the single byte 0x4D gives indexes 19
    // and 16, so "TQ==".
    const std::uint32_t group = byte(at) << 16 | (left == 2 ? byte(at + 1) << 8 : 0);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 0x3F];
    text += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

Answer pack_answer(Answer answer) {
  if (!answer.ok || answer.packed || answer.text.size() < kPackedAnswerMinBytes) {
    if (CallBase::keeps_answer_text(answer)) answer.kept_text = answer.text;
    return answer;
  }
  auto packed = deflate_raw(answer.text);
  if (!packed) return {false, kAnswerNotPacked};
  // Moved only after deflate_raw has read it, which spares a second copy of a large text.
  if (CallBase::keeps_answer_text(answer)) answer.kept_text = std::move(answer.text);
  answer.text = base64(*packed);
  answer.packed = true;
  return answer;
}

}  // namespace orvane::framework
