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

std::uint32_t ToRGB(TGraphicsColor Color) {
  return (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
}

bool InPalette(std::uint32_t rgb) {
  for (std::uint32_t entry : formula::kPaletteRGB)
    if (entry == rgb) return true;
  return false;
}

class CheckingSurface final : public TDrawingSurface {
 public:
  void SetPixel(int X, int Y, TGraphicsColor Color) override {
    Require(X >= 0 && Y >= 0 && X < formula::kWidth && Y < formula::kHeight);
    const std::uint32_t rgb = ToRGB(Color);
    Require(InPalette(rgb));
    const auto at = static_cast<std::size_t>(Y * formula::kWidth + X);
    Require(!written[at]);  // each pixel at most once
    written[at] = 1;
    colour[at] = rgb;
    ++writes;
  }
  void TextOut(int, int, std::string_view) override { std::abort(); }  // the file opens

  std::vector<std::uint8_t> written =
      std::vector<std::uint8_t>(formula::kWidth * formula::kHeight);
  std::vector<std::uint32_t> colour =
      std::vector<std::uint32_t>(formula::kWidth * formula::kHeight);
  std::size_t writes = 0;
};

}  // namespace

void DecodeAndCheck(const char* path, std::span<const std::uint8_t> bytes) {
  CheckingSurface surface;
  SHOWSCRFILE(path, surface);

  // At most 6144 bitmap bytes, eight pixels each; each pixel as the
  // placement rule says, and no pixel the file does not reach.
  Require(surface.writes == 8 * std::min(bytes.size(), formula::kBitmapBytes));
  const auto screen = bytes.first(std::min(bytes.size(), formula::kScreenBytes));
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const auto expected = formula::PixelRGB(screen, x, y);
      const auto at = static_cast<std::size_t>(y * formula::kWidth + x);
      Require((surface.written[at] != 0) == expected.has_value());
      Require(!expected || surface.colour[at] == *expected);
    }
}
