/*
 * Decodes the table's entries with the given suffixes on another thread and gives each result out
 * once. The constructor starts the work; the first take, whatever its key, waits for all of it,
 * and later calls only search the map.
 */
#include "framework/asset_prefetch.hpp"

#include <utility>

namespace orvane::framework {

AssetPrefetch::AssetPrefetch(std::shared_ptr<const AssetTable> table, const std::vector<std::string_view>& suffixes) {
  std::vector<std::string> keys;
  for (const auto& key : table->keys()) {
    for (const auto suffix : suffixes) {
      if (key.ends_with(suffix)) keys.push_back(key);
    }
  }
  pending_ = std::async(std::launch::async, [table = std::move(table), keys = std::move(keys)] {
    Decoded decoded;
    for (const auto& key : keys) {
      if (auto bytes = table->get(key)) decoded.emplace(key, std::move(*bytes));
    }
    return decoded;
  });
}

std::optional<std::vector<std::uint8_t>> AssetPrefetch::take(std::string_view key) {
  // get leaves the future invalid, so this runs once.
  if (pending_.valid()) decoded_ = pending_.get();
  auto found = decoded_.find(key);
  if (found == decoded_.end()) return std::nullopt;
  auto bytes = std::move(found->second);
  decoded_.erase(found);
  return bytes;
}

}  // namespace orvane::framework
