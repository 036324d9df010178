// Serving the page from the asset table: path fallbacks, content types and the completed policy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/asset_prefetch.hpp"
#include "framework/assets/asset_table.hpp"

namespace orvane::framework {

// Placeholders a served document may hold; each occurrence becomes a fresh nonce.
inline constexpr std::string_view kScriptNoncePlaceholder = "__ORVANE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__ORVANE_STYLE_NONCE__";

struct AssetResponse {
  std::string key;  // the record that was served
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::string content_security_policy;  // set for HTML documents only
};

// The asset for a request path, after percent-decoding and the ".html", "/index.html" and
// "index.html" fallbacks; nothing when no record matches. A record that prefetched holds is served
// from there.
std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view configured_policy, AssetPrefetch* prefetched = nullptr);

std::string content_type_for(std::string_view key);

// The configured policy with the document's nonces added to script-src and style-src.
std::string complete_policy(std::string_view configured_policy, const std::vector<std::string>& script_nonces,
                            const std::vector<std::string>& style_nonces);

std::string percent_decode(std::string_view text);

}  // namespace orvane::framework
