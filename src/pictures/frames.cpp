#include "frames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pictures {
namespace {

double ToLinear(std::uint8_t Value) {
  const double c = Value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t FromLinear(double Linear) {
  const double c =
      Linear <= 0.0031308 ? Linear * 12.92 : 1.055 * std::pow(Linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

std::uint8_t Channel(std::uint32_t Rgb, int Shift) {
  return static_cast<std::uint8_t>(Rgb >> Shift);
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// For each bitmap byte, its eight pixels in memory order (the leftmost, the
// top bit, first) as a byte each: 0xFF where the bit is set, 0 where clear.
constexpr std::array<std::uint64_t, 256> PixelsSet() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::array<std::uint8_t, 8> pixels{};
    for (unsigned bit = 0; bit < 8; ++bit) pixels[bit] = byte >> (7 - bit) & 1 ? 0xFF : 0;
    table[byte] = std::bit_cast<std::uint64_t>(pixels);
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kPixelsSet = PixelsSet();

}  // namespace

TFrame BlankFrame(int Width, int Height) {
  return {Width, Height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(Width) *
                                    static_cast<std::size_t>(Height))};
}

TBitmap BitmapAt(std::span<const std::uint8_t> Bytes, std::size_t Offset) {
  return Bytes.subspan(Offset).first<kBitmapBytes>();
}

TAttributeMap AttributesOfStrips(std::span<const std::uint8_t> Attributes, int Height) {
  TAttributeMap map{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < kCellColumns; ++column)
      map[static_cast<std::size_t>(y * kCellColumns + column)] =
          Attributes[static_cast<std::size_t>(y / Height * kCellColumns + column)];
  return map;
}

TFrame Coloured(TBitmap Bitmap, const TAttributeMap& Attributes, bool RowsInOrder) {
  TFrame frame = BlankFrame(screen::kWidth, screen::kHeight);
  // A byte at a time: its eight pixels chosen at once between eight copies
  // of the ink and eight of the paper.
  std::uint8_t* out = frame.Colours.data();
  for (int y = 0; y < screen::kHeight; ++y) {
    const std::uint8_t* bits =
        Bitmap.data() + (RowsInOrder ? RowInOrderOffset(y) : ScreenRowOffset(y));
    const std::uint8_t* attributes =
        Attributes.data() + static_cast<std::size_t>(y * kCellColumns);
    for (int column = 0; column < kCellColumns; ++column, out += 8) {
      const std::uint64_t inks = InkOf(attributes[column]) * kEveryByte,
                          papers = PaperOf(attributes[column]) * kEveryByte,
                          set = kPixelsSet[bits[column]];
      const std::uint64_t eight = (inks & set) | (papers & ~set);
      std::memcpy(out, &eight, sizeof eight);
    }
  }
  return frame;
}

TFrame PlainScreen(std::span<const std::uint8_t> Bytes, std::size_t Offset) {
  return Coloured(BitmapAt(Bytes, Offset),
                  AttributesOfStrips(
                      Bytes.subspan(Offset + kBitmapBytes, screen::kAttributeBytes), 8));
}

TPicture Drawn(const TFrame& Frame, const TPalette& Palette) {
  TPicture picture = screen_picture::Blank(Frame.Width, Frame.Height);
  const std::uint8_t* colour = Frame.Colours.data();
  std::uint32_t* pixel = picture.Pixels.data();
  // Eight pixels to a turn of the loop, whose own steps were a third of
  // the work.
#pragma GCC unroll 8
  for (std::size_t i = 0; i < Frame.Colours.size(); ++i)
    pixel[i] = Palette[colour[i] & 15];
  return picture;
}

std::uint8_t LinearMean(std::uint8_t A, std::uint8_t B) {
  return FromLinear((ToLinear(A) + ToLinear(B)) / 2);
}

TPicture Blended(const TFrame& First, const TFrame& Second, const TPalette& Palette) {
  // Every pair of the sixteen colours, blended once.
  std::array<std::uint32_t, 256> pairs{};
  for (unsigned a = 0; a < 16; ++a)
    for (unsigned b = 0; b < 16; ++b) {
      std::uint32_t rgb = 0;
      for (const int shift : {16, 8, 0})
        rgb |= std::uint32_t{LinearMean(Channel(Palette[a], shift),
                                        Channel(Palette[b], shift))}
               << shift;
      pairs[a << 4 | b] = rgb;
    }
  TPicture picture = screen_picture::Blank(First.Width, First.Height);
  const std::uint8_t *first = First.Colours.data(), *second = Second.Colours.data();
  std::uint32_t* pixel = picture.Pixels.data();
#pragma GCC unroll 8
  for (std::size_t i = 0; i < First.Colours.size(); ++i)
    pixel[i] = pairs[static_cast<std::size_t>((first[i] & 15) << 4 | (second[i] & 15))];
  return picture;
}

}  // namespace pictures
