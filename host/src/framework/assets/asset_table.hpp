// The page's files, compressed with Brotli into one blob that the build embeds in the program.
// Blob layout (little-endian): "ORVA", u32 count, then per record u32 key length, u64 offset and
// u64 size of its data (offset counted from the end of the index) and the key; then the data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::framework {

inline constexpr std::string_view kAssetBlobMagic = "ORVA";

class AssetTable {
 public:
  // Reads the index of a blob; the blob must outlive the table. Nothing when the index is damaged.
  static std::optional<AssetTable> from_blob(std::span<const std::uint8_t> blob);

  // The uncompressed bytes under key, decoded afresh on every call; nothing when the key is
  // absent or its data does not decode.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  std::vector<std::string> keys() const;
  std::size_t size() const { return records_.size(); }

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> records_;
};

}  // namespace orvane::framework
