/*
 * Turns the embedded blob into a map from key to compressed bytes, and decompresses one record at
 * a time on request. The index is read and checked in full before a table is handed out, so a
 * lookup never has to check bounds again. Records are views into the blob rather than copies; only
 * the bytes that a lookup returns are newly allocated.
 */
#include "framework/assets/asset_table.hpp"

#include <brotli/decode.h>

#include <cstring>

#include "unique_handle.hpp"

namespace orvane::framework {
namespace {

constexpr std::size_t kDecodeChunk = std::size_t{64} * 1024;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <typename T>
  bool read(T& value) {
    // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + sizeof(T) compared
    // with the size could for large lengths in read_text.
    if (bytes_.size() - at_ < sizeof(T)) return false;
    value = 0;
    // Assembled byte by byte, so neither alignment nor the host's byte order matters: 2C 01 00 00
    // reads as 0x012C, 300.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    return true;
  }
  bool read_text(std::size_t length, std::string& text) {
    if (bytes_.size() - at_ < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }
  std::size_t position() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

// Works in two passes, because the data starts where the last key ends, which is known only once
// the whole index has been read.
std::optional<AssetTable> AssetTable::from_blob(std::span<const std::uint8_t> blob) {
  Reader reader(blob);
  std::string magic;
  std::uint32_t count = 0;
  if (!reader.read_text(kAssetBlobMagic.size(), magic) || magic != kAssetBlobMagic || !reader.read(count)) {
    return std::nullopt;
  }
  struct Entry {
    std::string key;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
  };
  std::vector<Entry> entries(count);
  for (auto& entry : entries) {
    std::uint32_t key_length = 0;
    if (!reader.read(key_length) || !reader.read(entry.offset) || !reader.read(entry.size) ||
        !reader.read_text(key_length, entry.key)) {
      return std::nullopt;
    }
  }
  const auto data = blob.subspan(reader.position());
  AssetTable table;
  for (auto& entry : entries) {
    // Compared in two steps so that offset + size cannot overflow: with 100 bytes of data, offset
    // 90 and size 20 fail, since 20 > 10.
    if (entry.offset > data.size() || entry.size > data.size() - entry.offset) return std::nullopt;
    // A repeated key refuses the whole blob instead of letting one record hide another.
    if (!table.records_.emplace(std::move(entry.key), data.subspan(entry.offset, entry.size)).second) {
      return std::nullopt;
    }
  }
  return table;
}

std::vector<std::string> AssetTable::keys() const {
  std::vector<std::string> keys;
  keys.reserve(records_.size());
  for (const auto& record : records_) keys.push_back(record.first);
  return keys;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  auto found = records_.find(key);
  if (found == records_.end()) return std::nullopt;
  UniqueHandle<BrotliDecoderState, BrotliDecoderDestroyInstance> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t available_in = found->second.size();
  const std::uint8_t* next_in = found->second.data();
  while (true) {
    const std::size_t used = out.size();
    // The vector may move when it grows, so next_out is taken anew in each round.
    out.resize(used + kDecodeChunk);
    std::size_t available_out = kDecodeChunk;
    std::uint8_t* next_out = out.data() + used;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Drops the part of the chunk left unwritten, so the next round continues right after the last
    // decoded byte.
    out.resize(used + kDecodeChunk - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the record is not what the build wrote.
      if (available_in != 0) return std::nullopt;
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // All the input was given at once, so a request for more means a truncated record and ends
    // here like a decoding error.
    return std::nullopt;
  }
}

}  // namespace orvane::framework
