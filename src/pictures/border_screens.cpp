// Border screens (.bsc, .bmc4): a screen, then its border drawn in blocks
// of 8 pixels by 1 row, two to a byte (bits 0-2 the left block's colour,
// bits 3-5 the right's), row by row over the whole 384 x 304 picture but
// for the screen's place, 64 pixels in from the left and from the top.
#include "families.h"
#include "frames.h"

namespace pictures {
namespace {

constexpr int kWidth = 384, kHeight = 304, kLeft = 64, kTop = 64;
constexpr std::size_t kBorderBytes = static_cast<std::size_t>(
    (kWidth * (kHeight - screen::kHeight) + (kWidth - screen::kWidth) * screen::kHeight) /
    16);  // 4224

// .bmc4 keeps its attributes as two screens' worth: those of each cell's
// top four rows, then those of its bottom four.
TAttributeMap HalfCellAttributes(TBytes Attributes) {
  TAttributeMap map{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < kCellColumns; ++column)
      map[static_cast<std::size_t>(y * kCellColumns + column)] =
          Attributes[static_cast<std::size_t>(y % 8 / 4) * screen::kAttributeBytes +
                     static_cast<std::size_t>(y / 8 * kCellColumns + column)];
  return map;
}

void DrawBorder(TBytes Border, TFrame& Frame) {
  int x = 0, y = 0;
  for (const std::uint8_t byte : Border) {
    for (const int colour : {byte & 7, byte >> 3 & 7}) {
      for (int i = 0; i < 8; ++i) Frame.At(x + i, y) = static_cast<std::uint8_t>(colour);
      x += 8;
    }
    if (y >= kTop && y < kTop + screen::kHeight && x == kLeft) x += screen::kWidth;
    if (x >= kWidth) x = 0, ++y;
  }
}

}  // namespace

std::optional<TPicture> BorderScreenPicture(TBytes Bytes, int StripHeight,
                                            const TPalette& Palette, std::string& Why) {
  const std::size_t attributes =
      StripHeight == 8 ? screen::kAttributeBytes : 2 * screen::kAttributeBytes;
  if (!HasLength(Bytes, kBitmapBytes + attributes + kBorderBytes, "a border screen", Why))
    return std::nullopt;
  const TBytes own = Bytes.subspan(kBitmapBytes, attributes);
  const TFrame inner =
      Coloured(BitmapAt(Bytes, 0),
               StripHeight == 8 ? AttributesOfStrips(own, 8) : HalfCellAttributes(own));
  TFrame frame = BlankFrame(kWidth, kHeight);
  DrawBorder(Bytes.subspan(kBitmapBytes + attributes), frame);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x)
      frame.At(kLeft + x, kTop + y) = inner.At(x, y);
  return Drawn(frame, Palette);
}

}  // namespace pictures
