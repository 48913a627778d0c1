// Writes the program's icon as PNG files for the desktop's icon theme, one a
// size, from the same artwork that the program carries compiled in; and the
// icon of the screen file type beside it.
// Usage: make_icon_pngs OUTPUT_DIR   (writes OUTPUT_DIR/<size>/scrkiv.png and
//                                     OUTPUT_DIR/<size>/image-x-zx-spectrum-screen.png)
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <vector>

#include "icon_art.h"

namespace {

constexpr std::array<int, 6> kSizes = {256, 128, 64, 48, 32, 16};

bool WritePng(int size, std::vector<std::uint8_t> rgba,
              const std::filesystem::path& file) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                               size, size, size * 4, nullptr, nullptr);
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
  if (!saved) std::cerr << file << ": " << error->message << "\n";
  if (error) g_error_free(error);
  g_object_unref(pixbuf);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon_pngs OUTPUT_DIR\n";
    return 2;
  }
  for (int size : kSizes) {
    const auto folder = std::filesystem::path(argv[1]) / std::to_string(size);
    std::filesystem::create_directories(folder);
    if (!WritePng(size, icon_art::Render(size), folder / "scrkiv.png") ||
        !WritePng(size, icon_art::RenderFileType(size),
                  folder / "image-x-zx-spectrum-screen.png"))
      return 1;
  }
  return 0;
}
