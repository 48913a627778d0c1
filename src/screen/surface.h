// The drawing surface of an image control, as the code that paints on it sees
// it: a raster to set pixels on, and one text operation; nothing of the
// toolkit behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A colour laid out 0x00BBGGRR: red in the low byte, then green, then blue.
using TGraphicsColor = std::uint32_t;

constexpr TGraphicsColor RGBToColor(std::uint8_t Red, std::uint8_t Green,
                                    std::uint8_t Blue) {
  return TGraphicsColor{Red} | TGraphicsColor{Green} << 8 | TGraphicsColor{Blue} << 16;
}

class TDrawingSurface {
 public:
  // Sets pixel (X, Y) to Color; points outside the raster are ignored.
  // Inline and not virtual: a whole picture is 49152 of these calls.
  void SetPixel(int X, int Y, TGraphicsColor Color) {
    const TRaster& raster = EnsureRaster();
    // One unsigned comparison each also rejects negative coordinates.
    if (static_cast<std::size_t>(X) >= static_cast<std::size_t>(raster.Width) ||
        static_cast<std::size_t>(Y) >= static_cast<std::size_t>(raster.Height))
      return;
    raster.Pixels[Y * raster.Stride + X] = __builtin_bswap32(Color) >> 8;  // 0x00RRGGBB
  }

  // Draws one line of UTF-8 text in the default font, black on an opaque white
  // band the size of the text, with the band's top-left corner at (X, Y).
  virtual void TextOut(int X, int Y, std::string_view Text) = 0;

 protected:
  // Where the pixels live: Height rows of Stride pixels, each 0x00RRGGBB in
  // native byte order, of which the first Width are shown. The sizes are
  // std::ptrdiff_t so that pixel stores cannot alias them.
  struct TRaster {
    std::uint32_t* Pixels = nullptr;
    std::ptrdiff_t Width = 0, Height = 0, Stride = 0;
  };

  // Makes the raster the first time it is needed, all black. The owner shows
  // what the pixels hold whenever it repaints.
  virtual TRaster CreateRaster() = 0;
  // The raster, made now if it does not exist yet.
  const TRaster& EnsureRaster() {
    if (!raster_.Pixels) [[unlikely]]
      raster_ = CreateRaster();
    return raster_;
  }

  ~TDrawingSurface() = default;

 private:
  TRaster raster_;
};
