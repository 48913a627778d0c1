// A drawing surface in memory for tests of the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_formula.h"
#include "surface.h"

struct TextCall {
  int x, y;
  std::string text;
};

// A raster in memory, larger than the picture so that a write outside
// 256 x 192 shows; it starts with a value no colour has, so that every
// written pixel shows. Text lines are recorded.
class MemorySurface final : public TDrawingSurface {
 public:
  static constexpr int kWidth = formula::kWidth, kHeight = formula::kHeight;
  static constexpr int kRasterWidth = kWidth + 64, kRasterHeight = kHeight + 48;
  static constexpr std::uint32_t kUnwritten = 0xFF000000;

  void TextOut(int X, int Y, std::string_view Text) override {
    texts.push_back({X, Y, std::string(Text)});
  }

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * kRasterWidth + x)];
  }
  bool Written(int x, int y) const { return At(x, y) != kUnwritten; }
  int WrittenInPicture() const {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) count += Written(x, y);
    return count;
  }
  int WrittenOutsidePicture() const {
    int count = 0;
    for (int y = 0; y < kRasterHeight; ++y)
      for (int x = 0; x < kRasterWidth; ++x)
        count += (x >= kWidth || y >= kHeight) && Written(x, y);
    return count;
  }

  std::vector<TextCall> texts;

 protected:
  TRaster CreateRaster() override {
    return {pixels.data(), kRasterWidth, kRasterHeight, kRasterWidth};
  }

 private:
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(kRasterWidth * kRasterHeight, kUnwritten);
};
