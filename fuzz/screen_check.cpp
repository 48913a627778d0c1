#include "screen_check.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "screen_picture.h"
#include "support/memory_surface.h"
#include "support/plus3dos.h"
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

// The screen the companions find in a file lies inside it, at its start or
// after a +3DOS header, and has a layout's length; its picture is that
// layout's, pixel for pixel, by the tests' own rule.
void CheckScreenOf(std::span<const std::uint8_t> bytes) {
  const auto screen = screen::ScreenOf(bytes);
  if (!screen) return;
  Require(screen->data() == bytes.data() ||
          screen->data() == bytes.data() + screen::kPlus3HeaderBytes);
  Require(screen->data() + screen->size() == bytes.data() + bytes.size());
  Require(screen::CanBeAScreen(screen->size()));
  // A file saved behind a +3DOS header never has its header drawn.
  Require(!plus3dos::Signed(bytes) || screen->data() != bytes.data());
  const auto picture = screen_picture::Decode(*screen);
  const formula::LayoutPicture expected = formula::PictureOfLayout(*screen);
  Require(picture.Width == expected.width && picture.Height == expected.height);
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      Require(picture.At(x, y) == expected.pixel(x, y));
}

}  // namespace

void PaintAndCheck(std::span<const std::uint8_t> bytes) {
  CheckScreenOf(bytes);
  MemorySurface surface;
  PAINTSCREEN(bytes, surface);
  Require(surface.texts.empty());  // bytes are never a file that cannot open

  // Only pixels inside 256 x 192, each in a palette colour and as the
  // placement rule says; none the file does not reach. So at most the 6144
  // bitmap bytes of a whole screen are drawn.
  const auto screen = bytes.first(std::min(bytes.size(), formula::kScreenBytes));
  for (int y = 0; y < MemorySurface::kRasterHeight; ++y)
    for (int x = 0; x < MemorySurface::kRasterWidth; ++x) {
      const std::uint32_t shown = surface.At(x, y);
      if (x >= formula::kWidth || y >= formula::kHeight) {
        Require(shown == MemorySurface::kUnwritten);
        continue;
      }
      const auto expected = formula::PixelRGB(screen, x, y);
      Require(expected ? shown == *expected && InPalette(shown)
                       : shown == MemorySurface::kUnwritten);
    }
}
