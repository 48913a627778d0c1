#include "screen_picture.h"

#include <array>

#include "uscrkiv.h"

namespace screen_picture {
namespace {

using screen::kBitmapBytes;
using screen::TLayout;

// A drawing surface over a TPicture's pixels, for the decoding core.
class TPictureSurface final : public TDrawingSurface {
 public:
  explicit TPictureSurface(TPicture& Target) : Picture(Target) {}
  // The core draws text only for a file it cannot open, and it is handed bytes.
  void TextOut(int, int, std::string_view) override {}

 protected:
  TRaster CreateRaster() override {
    return {Picture.Pixels.data(), Picture.Width, Picture.Height, Picture.Width};
  }

 private:
  TPicture& Picture;
};

}  // namespace

TPicture Blank(int Width, int Height, int RowsShown) {
  return {Width, Height,
          std::vector<std::uint32_t>(static_cast<std::size_t>(Width) *
                                     static_cast<std::size_t>(Height / RowsShown)),
          RowsShown};
}

void RowAsRgb(const TPicture& Picture, int Y, std::uint8_t* Rgb) {
  for (int x = 0; x < Picture.Width; ++x, Rgb += 3) {
    const std::uint32_t rgb = Picture.At(x, Y);
    Rgb[0] = static_cast<std::uint8_t>(rgb >> 16);
    Rgb[1] = static_cast<std::uint8_t>(rgb >> 8);
    Rgb[2] = static_cast<std::uint8_t>(rgb);
  }
}

std::uint32_t StandardColour(unsigned Entry) {
  return __builtin_bswap32(defaultsspal[Entry]) >> 8;  // 0x00BBGGRR to 0x00RRGGBB
}

std::uint32_t Level(unsigned Value) { return Value << 5 | Value << 2 | Value >> 1; }

namespace {

// The plain screen is the viewer's own picture, drawn by its decoder.
TPicture DecodePlain(std::span<const std::uint8_t> Screen) {
  TPicture picture = Blank(screen::kWidth, screen::kHeight);
  TPictureSurface surface(picture);
  PAINTSCREEN(Screen, surface);
  return picture;
}

// A bitmap saved without its attributes has no colours of its own. The
// viewer draws it as the Spectrum would show it with its attributes zeroed,
// black on black; a thumbnail or an image viewer must show the picture, and
// draws it as ZX-Art's converter does: bright white ink on black paper, the
// Spectrum's own most legible pair.
constexpr std::uint8_t kBitmapAloneAttribute = 0x47;  // BRIGHT, paper 0, ink 7

TPicture DecodeBitmapAlone(std::span<const std::uint8_t> Bitmap) {
  std::vector<std::uint8_t> screen(Bitmap.begin(), Bitmap.end());
  screen.resize(screen::kScreenBytes, kBitmapAloneAttribute);
  return DecodePlain(screen);
}

struct TInkPaper {
  std::uint32_t Ink, Paper;
};
// The ink and the paper of each attribute byte.
using TAttributeColours = std::array<TInkPaper, 256>;

// The viewer's colours: BRIGHT picks the upper eight, FLASH is ignored.
TAttributeColours StandardColours() {
  TAttributeColours colours{};
  for (unsigned a = 0; a < colours.size(); ++a) {
    const auto attribute = static_cast<std::uint8_t>(a);
    colours[a] = {StandardColour(screen::InkEntry(attribute)),
                  StandardColour(screen::PaperEntry(attribute))};
  }
  return colours;
}

// ULAplus: FLASH and BRIGHT pick one of four tables of 16 registers, eight
// inks and then eight papers.
TAttributeColours UlaPlusColours(std::span<const std::uint8_t> Palette) {
  TAttributeColours colours{};
  for (unsigned a = 0; a < colours.size(); ++a) {
    const unsigned table = (a >> 7 & 1) * 2 + (a >> 6 & 1);
    colours[a] = {UlaPlusColour(Palette[table * 16 + (a & 7)]),
                  UlaPlusColour(Palette[table * 16 + 8 + (a >> 3 & 7)])};
  }
  return colours;
}

// The registers after the screen's bytes, at the end of the file.
std::span<const std::uint8_t> PaletteOf(std::span<const std::uint8_t> Screen) {
  return Screen.last(screen::kPaletteBytes);
}

// The eight pixels of Bits from (X, Row) of the stored rows rightwards; bit
// 7 is leftmost.
void PutByte(TPicture& Picture, int X, int Row, std::uint8_t Bits, TInkPaper Colours) {
  std::uint32_t* pixel = &Picture.Pixels[static_cast<std::size_t>(Row) *
                                             static_cast<std::size_t>(Picture.Width) +
                                         static_cast<std::size_t>(X)];
  for (int bit = 7; bit >= 0; --bit)
    *pixel++ = Bits >> bit & 1 ? Colours.Ink : Colours.Paper;
}

// A 256 x 192 bitmap coloured by attribute bytes after it: one for each
// 8 x 8 cell, or (hi-colour) one for each 8 x 1 strip at its bitmap byte's
// offset.
TPicture DecodeAttributed(std::span<const std::uint8_t> Screen, bool PerStrip,
                          const TAttributeColours& Colours) {
  TPicture picture = Blank(screen::kWidth, screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < screen::kWidth / 8; ++column) {
      const std::size_t offset = screen::BitmapOffset(column, y);
      const std::size_t cell = static_cast<std::size_t>(y / 8 * 32 + column);
      const std::uint8_t attribute = Screen[kBitmapBytes + (PerStrip ? offset : cell)];
      PutByte(picture, 8 * column, y, Screen[offset], Colours[attribute]);
    }
  return picture;
}

// Timex hi-res: each line is 64 bytes, screen 1's byte and then screen 2's
// for each column, in two colours that the colour byte's bits 3 to 5 pick
// (the others are the video mode). Each line is shown twice.
TPicture DecodeHiRes(std::span<const std::uint8_t> Screen, bool WithPalette) {
  const unsigned k = Screen[screen::kHiColourBytes] >> 3 & 7;
  const TInkPaper colours =
      WithPalette ? TInkPaper{UlaPlusColour(PaletteOf(Screen)[24 + k]),
                              UlaPlusColour(PaletteOf(Screen)[31 - k])}
                  : TInkPaper{StandardColour(8 + k), StandardColour(8 + 7 - k)};
  constexpr auto kSize = screen::PictureSizeOf(TLayout::HiRes);
  TPicture picture = Blank(kSize.Width, kSize.Height, 2);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < screen::kWidth / 8; ++column) {
      const std::size_t offset = screen::BitmapOffset(column, y);
      PutByte(picture, 16 * column, y, Screen[offset], colours);
      PutByte(picture, 16 * column + 8, y, Screen[kBitmapBytes + offset], colours);
    }
  return picture;
}

}  // namespace

std::uint32_t UlaPlusColour(std::uint8_t Register) {
  const unsigned green = Register >> 5, red = Register >> 2 & 7, blue = Register & 3;
  // Blue has two bits; its missing low one is the OR of them.
  const unsigned blue3 = blue << 1 | (blue != 0);
  return Level(red) << 16 | Level(green) << 8 | Level(blue3);
}

TPicture Decode(std::span<const std::uint8_t> Screen) {
  if (Screen.size() == kBitmapBytes) return DecodeBitmapAlone(Screen);
  switch (screen::LayoutOf(Screen.size()).value_or(TLayout::Plain)) {
    case TLayout::Plain:
      return DecodePlain(Screen);
    case TLayout::PlainWithPalette:
      return DecodeAttributed(Screen, false, UlaPlusColours(PaletteOf(Screen)));
    case TLayout::HiColour:
      return DecodeAttributed(Screen, true, StandardColours());
    case TLayout::HiColourWithPalette:
      return DecodeAttributed(Screen, true, UlaPlusColours(PaletteOf(Screen)));
    case TLayout::HiRes:
      return DecodeHiRes(Screen, false);
    case TLayout::HiResWithPalette:
      return DecodeHiRes(Screen, true);
  }
  return DecodePlain(Screen);
}

}  // namespace screen_picture
