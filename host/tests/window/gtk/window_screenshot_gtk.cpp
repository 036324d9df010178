// Saves a picture of the current X display's screen as a PNG, for the window tests that leave a
// picture of the page for a person to look at. Prints how many colours it holds, so that a test can
// tell a painted page from a blank window.
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <unordered_set>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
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
  std::printf("%zu colours\n", colour_count(picture.get()));
  return 0;
}
