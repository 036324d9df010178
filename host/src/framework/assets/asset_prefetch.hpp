// The page's script and style sheets, decoded on a thread of their own while the web view starts,
// so that the first request for each is answered without decoding it on the main thread then.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/asset_table.hpp"

namespace orvane::framework {

class AssetPrefetch {
 public:
  // Starts decoding the table's records that end in one of suffixes.
  AssetPrefetch(std::shared_ptr<const AssetTable> table, const std::vector<std::string_view>& suffixes);

  // The decoded bytes of key the first time they are asked for, waiting for the decoding if it has
  // not finished; nothing afterwards, and at once nothing for a key that is not decoded ahead.
  std::optional<std::vector<std::uint8_t>> take(std::string_view key);

 private:
  using Decoded = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
  std::set<std::string, std::less<>> keys_;
  std::future<Decoded> pending_;
  Decoded decoded_;
};

// The suffixes of what the page asks for before its first picture.
inline const std::vector<std::string_view> kPrefetchedSuffixes{".js", ".css"};

}  // namespace orvane::framework
