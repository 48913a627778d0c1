// Tricolour (.3): three bitmaps, red, green and blue, shown in turn;
// attribute art (.atr, .53c): attributes alone, over a checkerboard; and
// CHR$ (.ch$, .chr$): a picture of character cells of any size.
#include <array>

#include "families.h"
#include "frames.h"
#include "layouts.h"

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
  if (!HasLength(Bytes, layouts::kTricolour, "a tricolour picture", Why))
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
  if (!HasLength(Bytes, layouts::kAttributes, "attribute art", Why)) return std::nullopt;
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

// CHR$: "chr$" (or "CHR$"), the width and height in cells, then each
// cell in reading order: its 8 pixel rows and its attribute (colour type
// 9), or those twice, for two screens shown in turn (type 18). Type 8, the
// rows without colours, is left alone, as ZX-Art leaves it.
std::optional<TPicture> CharactersPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  constexpr std::size_t kHeader = layouts::kChrHeader, kCell = layouts::kChrCell;
  if (Bytes.size() < kHeader || !HasSignatureOf(TFormat::Characters, Bytes)) {
    Why = "no CHR$ header (\"chr$\")";
    return std::nullopt;
  }
  const int columns = Bytes[4], rows = Bytes[5], type = Bytes[6];
  if (type != 9 && type != 18) {
    Why = "a CHR$ of colour type " + std::to_string(type) + ", not 9 or 18";
    return std::nullopt;
  }
  if (columns == 0 || rows == 0) {
    Why = "a CHR$ of no cells";
    return std::nullopt;
  }
  const std::size_t screens = type == 18 ? 2 : 1;
  const std::size_t cells =
      static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (!HasLength(Bytes, kHeader + cells * screens * kCell, "a CHR$ picture", Why))
    return std::nullopt;
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < screens; ++screen) {
    frames[screen] = BlankFrame(columns * 8, rows * 8);
    for (std::size_t cell = 0; cell < cells; ++cell) {
      const TBytes own =
          Bytes.subspan(kHeader + (cell * screens + screen) * kCell, kCell);
      const int x0 = static_cast<int>(cell % static_cast<std::size_t>(columns)) * 8,
                y0 = static_cast<int>(cell / static_cast<std::size_t>(columns)) * 8;
      for (int line = 0; line < 8; ++line)
        for (int bit = 0; bit < 8; ++bit)
          frames[screen].At(x0 + bit, y0 + line) =
              own[static_cast<std::size_t>(line)] >> (7 - bit) & 1 ? InkOf(own[8])
                                                                   : PaperOf(own[8]);
    }
  }
  return screens == 2 ? Blended(frames[0], frames[1], Palette)
                      : Drawn(frames[0], Palette);
}

}  // namespace pictures
