/*
 * Decodes the table's entries with the given suffixes on another thread and gives each result out
 * once. The constructor records the chosen keys, which let take turn other requests away before it
 * waits for the decoding.
 */
#include "framework/assets/asset_prefetch.hpp"

#include <utility>

namespace orvane::framework {

AssetPrefetch::AssetPrefetch(std::shared_ptr<const AssetTable> table, const std::vector<std::string_view>& suffixes) {
  for (const auto& key : table->keys()) {
    for (const auto suffix : suffixes) {
      if (key.ends_with(suffix)) keys_.insert(key);
    }
  }
  // The task owns a copy of the keys and shares the table, so it touches no member.
  pending_ = std::async(std::launch::async, [table = std::move(table), keys = keys_] {
    Decoded decoded;
    for (const auto& key : keys) {
      if (auto bytes = table->get(key)) decoded.emplace(key, std::move(*bytes));
    }
    return decoded;
  });
}

std::optional<std::vector<std::uint8_t>> AssetPrefetch::take(std::string_view key) {
  // The page's document and pictures do not wait for the script and style sheets.
  if (!keys_.contains(key)) return std::nullopt;
  if (pending_.valid()) decoded_ = pending_.get();
  auto found = decoded_.find(key);
  if (found == decoded_.end()) return std::nullopt;
  auto bytes = std::move(found->second);
  decoded_.erase(found);
  return bytes;
}

}  // namespace orvane::framework
