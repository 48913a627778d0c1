// Writes the bundled sample screen: a test card with all sixteen colours.
//
//   character rows 0-7   (first third)  the eight normal colours as paper bars
//   character rows 8-15  (second third) the eight bright colours as paper bars
//   character rows 16-23 (third third)  black on white, then coloured ink bars
// Each bar is four cells wide, plain in its upper half and dithered with the
// opposite colour in its lower half. A one-pixel frame and a circle through
// all three thirds show that lines join up across the thirds' boundaries.
//
// Usage: make_testcard OUTPUT.scr
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>

namespace {

constexpr int kWidth = 256, kHeight = 192;
constexpr int kBitmapBytes = 6144;
constexpr int kBright = 0x40;

using Screen = std::array<std::uint8_t, 6912>;

int BitmapOffset(int x, int y) {
  return (y / 64) * 2048 + (y % 8) * 256 + ((y / 8) % 8) * 32 + x / 8;
}

void SetInk(Screen& screen, int x, int y) {
  screen[static_cast<std::size_t>(BitmapOffset(x, y))] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

std::uint8_t Attribute(int ink, int paper, bool bright) {
  return static_cast<std::uint8_t>((bright ? kBright : 0) | paper << 3 | ink);
}

// The colour bars: attribute and whether the cell's pixels are dithered.
void PaintCells(Screen& screen) {
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 32; ++column) {
      const int bar = column / 4;
      const int third = row / 8;
      const bool lowerHalf = row % 8 >= 4;
      const int paper = third == 2 ? 7 : bar;
      const int ink = third == 2 ? (lowerHalf ? bar : 0) : 7 - bar;
      screen[static_cast<std::size_t>(kBitmapBytes + row * 32 + column)] =
          Attribute(ink, paper, third == 1 || (third == 2 && lowerHalf));
      if (!lowerHalf) continue;
      for (int line = 0; line < 8; ++line)
        screen[static_cast<std::size_t>(BitmapOffset(column * 8, row * 8 + line))] =
            line % 2 ? 0x55 : 0xAA;
    }
}

void PaintFrameAndCircle(Screen& screen) {
  for (int x = 0; x < kWidth; ++x) {
    SetInk(screen, x, 0);
    SetInk(screen, x, kHeight - 1);
  }
  for (int y = 0; y < kHeight; ++y) {
    SetInk(screen, 0, y);
    SetInk(screen, kWidth - 1, y);
  }
  constexpr double kRadius = 88;
  for (int step = 0; step < 2000; ++step) {
    const double angle = step * 2 * M_PI / 2000;
    SetInk(screen, static_cast<int>(std::lround(128 + kRadius * std::cos(angle))),
           static_cast<int>(std::lround(96 + kRadius * std::sin(angle))));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_testcard OUTPUT.scr\n";
    return 2;
  }
  Screen screen{};
  PaintCells(screen);
  PaintFrameAndCircle(screen);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(screen.data()), screen.size());
  return out ? 0 : 1;
}
