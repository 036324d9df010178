/*
 * Compresses a text in one call into a buffer large enough for the worst case, then trims the
 * buffer to the bytes written.
 */
#include "framework/answer_packing.hpp"

#include <libdeflate.h>

#include "unique_handle.hpp"

namespace orvane::framework {

std::optional<std::string> deflate_raw(std::string_view text) {
  UniqueHandle<libdeflate_compressor, libdeflate_free_compressor> compressor(
      libdeflate_alloc_compressor(kAnswerPackingLevel));
  if (!compressor) return std::nullopt;
  std::string packed(libdeflate_deflate_compress_bound(compressor.get(), text.size()), '\0');
  const std::size_t size =
      libdeflate_deflate_compress(compressor.get(), text.data(), text.size(), packed.data(), packed.size());
  // libdeflate returns zero when the output did not fit the buffer.
  if (size == 0) return std::nullopt;
  packed.resize(size);
  packed.shrink_to_fit();
  return packed;
}

}  // namespace orvane::framework
