// Tricolour (.3): three bitmaps, red, green and blue, shown in turn; and
// attribute art (.atr, .53c): attributes alone, over a checkerboard.
#include "families.h"
#include "frames.h"

namespace pictures {
namespace {

constexpr unsigned kBrightBlue = 9, kBrightRed = 10, kBrightGreen = 12;

bool Set(TBitmap Bitmap, int X, int Y) {
  return Bitmap[ScreenRowOffset(Y) + static_cast<std::size_t>(X / 8)] >> (7 - X % 8) & 1;
}

}  // namespace

// Each bitmap lights its own channel in the bright colour of its name: the
// three frames add up to the colour the eye sees.
std::optional<TPicture> TricolourPicture(TBytes Bytes, const TPalette& Palette,
                                         std::string& Why) {
  if (!HasLength(Bytes, 3 * kBitmapBytes, "a tricolour picture", Why))
    return std::nullopt;
  const std::uint32_t lit[3] = {Palette[kBrightRed] & 0xFF0000,
                                Palette[kBrightGreen] & 0x00FF00,
                                Palette[kBrightBlue] & 0x0000FF};
  TPicture picture = screen_picture::Blank(screen::kWidth, screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x) {
      std::uint32_t rgb = 0;
      for (std::size_t frame = 0; frame < 3; ++frame)
        if (Set(BitmapAt(Bytes, frame * kBitmapBytes), x, y)) rgb |= lit[frame];
      picture.Pixels[static_cast<std::size_t>(y * screen::kWidth + x)] = rgb;
    }
  return picture;
}

// The checkerboard's odd pixels are ink, its even ones paper.
std::optional<TPicture> AttributesPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  if (!HasLength(Bytes, screen::kAttributeBytes, "attribute art", Why))
    return std::nullopt;
  const TAttributeMap map = AttributesOfStrips(Bytes, 8);
  TFrame frame = BlankFrame(screen::kWidth, screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x) {
      const std::uint8_t attribute =
          map[static_cast<std::size_t>(y * kCellColumns + x / 8)];
      frame.At(x, y) = (x + y) % 2 ? InkOf(attribute) : PaperOf(attribute);
    }
  return Drawn(frame, Palette);
}

}  // namespace pictures
