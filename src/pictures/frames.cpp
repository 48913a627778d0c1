#include "frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pictures {
namespace {

// The sRGB transfer function, worked out while compiling: the maths
// library would be one more library for the thumbnailer to map, for 256
// powers. x^2.4 is x^2 times the fifth root of x^2, found by Newton's
// method from above, which falls to the root and stops where it can fall
// no further.
constexpr double FifthRoot(double X) {
  if (X <= 0) return 0;
  double root = 1;
  for (;;) {
    const double fourth = root * root * root * root;
    const double next = root - (fourth * root - X) / (5 * fourth);
    if (!(next < root)) return root;
    root = next;
  }
}

constexpr double ToLinear(double Encoded) {
  if (Encoded <= 0.04045) return Encoded / 12.92;
  const double base = (Encoded + 0.055) / 1.055;
  return base * base * FifthRoot(base * base);
}

// Each 8-bit value in linear light; and where a linear value's encoding
// rounds up to each value (from v - 1/2), so that a mean is brought back
// by counting the thresholds it reaches.
constexpr std::array<double, 256> kLinear = [] {
  std::array<double, 256> linear{};
  for (std::size_t value = 0; value < 256; ++value)
    linear[value] = ToLinear(static_cast<double>(value) / 255);
  return linear;
}();
constexpr std::array<double, 256> kRoundsUpFrom = [] {
  std::array<double, 256> threshold{};
  for (std::size_t value = 1; value < 256; ++value)
    threshold[value] = ToLinear((static_cast<double>(value) - 0.5) / 255);
  return threshold;
}();

std::uint8_t FromLinear(double Linear) {
  const auto above =
      std::upper_bound(kRoundsUpFrom.begin() + 1, kRoundsUpFrom.end(), Linear);
  return static_cast<std::uint8_t>(above - (kRoundsUpFrom.begin() + 1));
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
  return FromLinear((kLinear[A] + kLinear[B]) / 2);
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

bool HasLength(TBytes Bytes, std::size_t Length, std::string_view Name,
               std::string& Why) {
  if (Bytes.size() == Length) return true;
  Why = std::string(Name) + " of " + std::to_string(Bytes.size()) + " bytes, not " +
        std::to_string(Length);
  return false;
}

}  // namespace pictures
