// The drawing surface of an image control, as the code that paints on it sees
// it: two operations and nothing of the toolkit behind them.
#pragma once

#include <cstdint>
#include <string_view>

// A colour laid out 0x00BBGGRR: red in the low byte, then green, then blue.
using TGraphicsColor = std::uint32_t;

constexpr TGraphicsColor RGBToColor(std::uint8_t Red, std::uint8_t Green,
                                    std::uint8_t Blue) {
  return TGraphicsColor{Red} | TGraphicsColor{Green} << 8 | TGraphicsColor{Blue} << 16;
}
constexpr std::uint8_t Red(TGraphicsColor Color) { return Color & 0xFF; }
constexpr std::uint8_t Green(TGraphicsColor Color) { return (Color >> 8) & 0xFF; }
constexpr std::uint8_t Blue(TGraphicsColor Color) { return (Color >> 16) & 0xFF; }

class TDrawingSurface {
 public:
  // Sets pixel (X, Y) to Color; points outside the surface are ignored.
  virtual void SetPixel(int X, int Y, TGraphicsColor Color) = 0;
  // Draws one line of UTF-8 text in the default font, black on an opaque white
  // band the size of the text, with the band's top-left corner at (X, Y).
  virtual void TextOut(int X, int Y, std::string_view Text) = 0;

 protected:
  ~TDrawingSurface() = default;
};
