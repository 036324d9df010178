/*
 * Builds the application context from the build's constants and from data linked into the
 * executable. The icon and the asset blob each lie between a start and an end symbol, so their
 * sizes come from the distance between the two. The icon's size is checked first, then the asset
 * table is parsed; either failure throws, so a caller never receives a context without them.
 */
#include "generated_context.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>

#include "access_grants.hpp"
#include "build_settings.hpp"
#include "framework/access/access_authority.hpp"
#include "framework/access/permission_manifests.hpp"
#include "framework/assets/asset_table.hpp"

// Placed by the build's embedding step (embedded_data.S).
extern "C" const std::uint8_t orvane_asset_blob[];
// Marks the position just past the data; only its address is used, never its contents.
extern "C" const std::uint8_t orvane_asset_blob_end[];
extern "C" const std::uint8_t orvane_icon_rgba[];
extern "C" const std::uint8_t orvane_icon_rgba_end[];

namespace orvane {
namespace {

constexpr int kIconSize = 16;
constexpr const char* kAuthors = "you";
constexpr const char* kDescription = "Brannoc";
constexpr const char* kCrateName = "brannoc";

}  // namespace

framework::Context generated_context() {
  framework::Context context;
  context.config.product_name = build_settings::kProductName;
  context.config.identifier = build_settings::kIdentifier;
  context.config.content_security_policy = build_settings::kContentSecurityPolicy;
  context.package = {build_settings::kProductName, build_settings::kVersion, kAuthors, kDescription, kCrateName};
  context.default_icon.width = kIconSize;
  context.default_icon.height = kIconSize;
  context.default_icon.rgba.assign(orvane_icon_rgba, orvane_icon_rgba_end);
  // Four bytes a pixel: 16 * 16 * 4 = 1024 bytes, computed as size_t to match size().
  if (context.default_icon.rgba.size() != static_cast<std::size_t>(kIconSize) * kIconSize * 4) {
    throw std::runtime_error("the embedded window icon is not 16x16 RGBA");
  }
  auto table = framework::AssetTable::from_blob(std::span<const std::uint8_t>(
      orvane_asset_blob, static_cast<std::size_t>(orvane_asset_blob_end - orvane_asset_blob)));
  if (!table) throw std::runtime_error("the embedded asset table is damaged");
  // Moved out of the optional into shared const storage, so copies of the context share one table.
  context.assets = std::make_shared<const framework::AssetTable>(std::move(*table));
  context.authority =
      std::make_shared<const framework::AccessAuthority>(framework::permission_manifests(), orvane_grants());
  return context;
}

}  // namespace orvane
