#include "frames.h"

#include <algorithm>
#include <cmath>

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
  // A byte at a time: its attribute's two colours, then its eight pixels,
  // the leftmost in the top bit.
  std::uint8_t* out = frame.Colours.data();
  for (int y = 0; y < screen::kHeight; ++y) {
    const std::uint8_t* bits =
        Bitmap.data() + (RowsInOrder ? RowInOrderOffset(y) : ScreenRowOffset(y));
    const std::uint8_t* attributes =
        Attributes.data() + static_cast<std::size_t>(y * kCellColumns);
    for (int column = 0; column < kCellColumns; ++column) {
      const std::uint8_t ink = InkOf(attributes[column]),
                         paper = PaperOf(attributes[column]);
      const unsigned byte = bits[column];
      for (int bit = 7; bit >= 0; --bit) *out++ = byte >> bit & 1 ? ink : paper;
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
  for (std::size_t i = 0; i < Frame.Colours.size(); ++i)
    picture.Pixels[i] = Palette[Frame.Colours[i] & 15];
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
  for (std::size_t i = 0; i < First.Colours.size(); ++i)
    picture.Pixels[i] = pairs[static_cast<std::size_t>((First.Colours[i] & 15) << 4 |
                                                       (Second.Colours[i] & 15))];
  return picture;
}

}  // namespace pictures
