// Renders a screen file to a 256 x 192 PNG by the format's placement rule and
// the viewer's sixteen colours: the picture the viewer is expected to show.
// Usage: scr_to_png SCREEN.scr OUTPUT.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "support/screen_formula.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: scr_to_png SCREEN.scr OUTPUT.png\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  const auto screen = std::span(file).first(std::min(file.size(), formula::kScreenBytes));
  std::vector<guchar> rgb;
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const std::uint32_t colour = formula::PixelRGB(screen, x, y).value_or(0);
      rgb.insert(rgb.end(),
                 {static_cast<guchar>(colour >> 16), static_cast<guchar>(colour >> 8),
                  static_cast<guchar>(colour)});
    }
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, formula::kWidth,
                               formula::kHeight, formula::kWidth * 3, nullptr, nullptr);
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr);
  if (error) {
    std::cerr << argv[2] << ": " << error->message << "\n";
    g_error_free(error);
  }
  g_object_unref(pixbuf);
  return saved ? 0 : 1;
}
