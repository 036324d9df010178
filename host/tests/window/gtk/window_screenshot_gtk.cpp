// Saves a picture of the current X display's screen as a PNG, for the window tests that leave a
// picture of the page for a person to look at. Prints how many colours it holds, so that a test can
// tell a painted page from a blank window, and, given a region of the screen, a digest of the
// pixels painted there, so that a test can tell whether the window painted a change, and the
// brightness of each of the region's columns, so that a test can tell which text it painted where
// two paints of the same text differ in their glyphs' edges.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "framework/gtk/gobject_ptr.hpp"

namespace {

std::size_t colour_count(GdkPixbuf* picture) {
  const int width = gdk_pixbuf_get_width(picture);
  const int height = gdk_pixbuf_get_height(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const guint8* pixels = gdk_pixbuf_read_pixels(picture);
  std::unordered_set<std::uint32_t> colours;
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + static_cast<std::ptrdiff_t>(x) * channels;
      colours.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  }
  return colours.size();
}

// FNV-1a over the RGB bytes of the region, clipped to the picture.
std::uint64_t region_digest(GdkPixbuf* picture, int left, int top, int width, int height) {
  const int right = std::min(left + width, gdk_pixbuf_get_width(picture));
  const int bottom = std::min(top + height, gdk_pixbuf_get_height(picture));
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const guint8* pixels = gdk_pixbuf_read_pixels(picture);
  std::uint64_t digest = 14695981039346656037ULL;
  for (int y = std::max(top, 0); y < bottom; ++y) {
    for (int x = std::max(left, 0); x < right; ++x) {
      const guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * channels;
      for (int c = 0; c < 3; ++c) digest = (digest ^ p[c]) * 1099511628211ULL;
    }
  }
  return digest;
}

// The sum of the RGB bytes of each column of the region, clipped to the picture, left to right.
std::vector<std::uint64_t> column_brightness(GdkPixbuf* picture, int left, int top, int width, int height) {
  const int right = std::min(left + width, gdk_pixbuf_get_width(picture));
  const int bottom = std::min(top + height, gdk_pixbuf_get_height(picture));
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const guint8* pixels = gdk_pixbuf_read_pixels(picture);
  std::vector<std::uint64_t> columns;
  for (int x = std::max(left, 0); x < right; ++x) {
    std::uint64_t sum = 0;
    for (int y = std::max(top, 0); y < bottom; ++y) {
      const guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * channels;
      sum += std::uint64_t{p[0]} + p[1] + p[2];
    }
    columns.push_back(sum);
  }
  return columns;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s OUT.png [LEFT TOP WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cannot open a display\n");
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  orvane::framework::GObjectPtr<GdkPixbuf> picture(
      gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
  if (!picture) {
    std::fprintf(stderr, "cannot read the screen\n");
    return 1;
  }
  GError* error = nullptr;
  if (!gdk_pixbuf_save(picture.get(), argv[1], "png", &error, nullptr)) {
    std::fprintf(stderr, "cannot save %s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  std::printf("%zu colours", colour_count(picture.get()));
  if (argc == 6) {
    const auto number = [&](int index) { return static_cast<int>(std::strtol(argv[index], nullptr, 10)); };
    const int left = number(2), top = number(3), width = number(4), height = number(5);
    std::printf(" %016llx ", static_cast<unsigned long long>(region_digest(picture.get(), left, top, width, height)));
    const char* separator = "";
    for (const std::uint64_t column : column_brightness(picture.get(), left, top, width, height)) {
      std::printf("%s%llu", separator, static_cast<unsigned long long>(column));
      separator = ",";
    }
  }
  std::printf("\n");
  return 0;
}
