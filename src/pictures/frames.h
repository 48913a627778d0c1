// What the formats' readers share: a frame of the Spectrum's colour
// numbers, the bitmap's row order, attribute bytes, lengths checked, and
// frames drawn, or shown in turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures.h"
#include "screen.h"

namespace pictures {

using TBytes = std::span<const std::uint8_t>;

// Whether Bytes are Length long; Why says not, with the format's Name.
bool HasLength(TBytes Bytes, std::size_t Length, std::string_view Name, std::string& Why);

// A colour (0 to 15: the eight normal ones, then the eight bright) for each
// pixel, rows top to bottom.
struct TFrame {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Colours;
  std::uint8_t& At(int X, int Y) {
    return Colours[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                   static_cast<std::size_t>(X)];
  }
  std::uint8_t At(int X, int Y) const {
    return Colours[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                   static_cast<std::size_t>(X)];
  }
};
TFrame BlankFrame(int Width, int Height);

inline constexpr int kCellColumns = screen::kWidth / 8;  // 32
using screen::kBitmapBytes;
using TBitmap = std::span<const std::uint8_t, kBitmapBytes>;
// The bitmap that begins at Offset of Bytes, which must hold it.
TBitmap BitmapAt(std::span<const std::uint8_t> Bytes, std::size_t Offset);

// Where pixel row Y begins in a Spectrum bitmap, in the screen's row order.
constexpr std::size_t ScreenRowOffset(int Y) {
  return screen::BitmapRowOffset(static_cast<std::size_t>(Y));
}
// Where it begins in a bitmap stored in rows top to bottom.
constexpr std::size_t RowInOrderOffset(int Y) {
  return static_cast<std::size_t>(Y) * static_cast<std::size_t>(kCellColumns);
}

// The attribute of each cell column of each pixel row, 32 x 192.
using TAttributeMap = std::array<std::uint8_t, kCellColumns * screen::kHeight>;
// How many attributes strips of 8 pixels by Height rows take, 32 a row.
constexpr std::size_t StripAttributes(int Height) {
  return static_cast<std::size_t>(kCellColumns * (screen::kHeight / Height));
}
// Attributes one for each 8 x Height strip, in rows of 32 from the top.
TAttributeMap AttributesOfStrips(std::span<const std::uint8_t> Attributes, int Height);

// An attribute's ink and paper colours, as the viewer takes them.
constexpr std::uint8_t InkOf(std::uint8_t Attribute) {
  return static_cast<std::uint8_t>(screen::InkEntry(Attribute));
}
constexpr std::uint8_t PaperOf(std::uint8_t Attribute) {
  return static_cast<std::uint8_t>(screen::PaperEntry(Attribute));
}

// A 256 x 192 frame: Bitmap's pixels (rows in the screen's order, or in
// order) in the ink and paper of their attributes.
TFrame Coloured(TBitmap Bitmap, const TAttributeMap& Attributes,
                bool RowsInOrder = false);

// The plain screen (bitmap, then 8 x 8 attributes) at Offset of Bytes,
// which must hold it.
TFrame PlainScreen(std::span<const std::uint8_t> Bytes, std::size_t Offset);

// Frame drawn in Palette.
TPicture Drawn(const TFrame& Frame, const TPalette& Palette);
// Two frames shown in turn, as the eye sees them at 50 frames a second:
// each channel the mean of the two in linear light (each 8-bit value
// through the sRGB transfer function, the mean, back, rounded).
TPicture Blended(const TFrame& First, const TFrame& Second, const TPalette& Palette);

}  // namespace pictures
