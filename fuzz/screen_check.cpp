#include "screen_check.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/screen_formula.h"
#include "uscrkiv.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool InPalette(std::uint32_t rgb) {
  for (std::uint32_t entry : formula::kPaletteRGB)
    if (entry == rgb) return true;
  return false;
}

// A raster larger than the picture, so that a write outside 256 x 192 would
// show, starting with a value no colour has, so that every write shows.
class CheckingSurface final : public TDrawingSurface {
 public:
  static constexpr int kRasterWidth = formula::kWidth + 64;
  static constexpr int kRasterHeight = formula::kHeight + 48;
  static constexpr std::uint32_t kUnwritten = 0xFF000000;

  void TextOut(int, int, std::string_view) override { std::abort(); }  // the file opens

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * kRasterWidth + x)];
  }

 protected:
  TRaster CreateRaster() override {
    return {pixels.data(), kRasterWidth, kRasterHeight, kRasterWidth};
  }

 private:
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(kRasterWidth * kRasterHeight, kUnwritten);
};

}  // namespace

void DecodeAndCheck(const char* path, std::span<const std::uint8_t> bytes) {
  CheckingSurface surface;
  SHOWSCRFILE(path, surface);

  // Only pixels inside 256 x 192, each in a palette colour and as the
  // placement rule says; none the file does not reach. So at most the 6144
  // bitmap bytes of a whole screen are drawn.
  const auto screen = bytes.first(std::min(bytes.size(), formula::kScreenBytes));
  for (int y = 0; y < CheckingSurface::kRasterHeight; ++y)
    for (int x = 0; x < CheckingSurface::kRasterWidth; ++x) {
      const std::uint32_t shown = surface.At(x, y);
      if (x >= formula::kWidth || y >= formula::kHeight) {
        Require(shown == CheckingSurface::kUnwritten);
        continue;
      }
      const auto expected = formula::PixelRGB(screen, x, y);
      Require(expected ? shown == *expected && InPalette(shown)
                       : shown == CheckingSurface::kUnwritten);
    }
}
