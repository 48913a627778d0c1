// The art scene's own formats: each file ZX-Art keeps as its example of a
// format, drawn in ZX-Art's palette, is ZX-Art's own rendering pixel for
// pixel; in ours, the same picture in our colours; pictures the tests make
// come back as made; every length but a format's own is refused.
#include "pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/art_files.h"
#include "support/plus3dos.h"
#include "support/png_image.h"
#include "support/screen_formula.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// A format, as the tests name it: its row.
using TFormat = const pictures::TFacts*;
using pictures::TPalette;
using pictures::TPicture;

const std::string kZxArt = SCRKIV_SHARED_DIR "/corpus/zxart";

// ZX-Art's palette: 0 for a channel that is off, 205 on, 255 on and bright.
TPalette ZxArtPalette() {
  TPalette palette{};
  for (unsigned i = 0; i < 16; ++i) {
    const std::uint32_t level = i >= 8 ? 255 : 205;
    palette[i] =
        (i & 2 ? level << 16 : 0) | (i & 4 ? level << 8 : 0) | (i & 1 ? level : 0);
  }
  return palette;
}

Bytes ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PNG's pixels as 0x00RRGGBB, rows top to bottom.
std::vector<std::uint32_t> PixelsOf(const Image& Png) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < Png.height; ++y)
    for (int x = 0; x < Png.width; ++x) pixels.push_back(Png.At(x, y));
  return pixels;
}

std::vector<std::uint32_t> PixelsOf(const TPicture& Picture) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < Picture.Height; ++y)
    for (int x = 0; x < Picture.Width; ++x) pixels.push_back(Picture.At(x, y));
  return pixels;
}

std::size_t PixelsDiffering(const std::vector<std::uint32_t>& A,
                            const std::vector<std::uint32_t>& B) {
  std::size_t differing = A.size() > B.size() ? A.size() - B.size() : B.size() - A.size();
  for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
    differing += A[i] != B[i];
  return differing;
}

struct TExample {
  std::string File, Rendering;
  TFormat Format;
  bool ShownInTurn = false;  // two frames blended: ours is checked on made files
  bool Next = false;         // the Next's own palette, which ZX-Art writes through gamma
};
const TExample kExamples[] = {
    {"example.img", "gigascreen.png", &art::Format("gsc"), true},
    {"example.mlt", "mlt.png", &art::Format("mlt")},
    {"example.mc", "mc.png", &art::Format("mc")},
    {"example.ifl", "multicolor.png", &art::Format("ifl")},
    {"example.mc4", "multicolor4.png", &art::Format("mc4")},
    {"example.mg1", "mg1.png", &art::Format("mg"), true},
    {"example.mg2", "mg2.png", &art::Format("mg"), true},
    {"example.mg4", "mg4.png", &art::Format("mg"), true},
    {"example.mg8", "mg8.png", &art::Format("mg"), true},
    {"example.bsc", "bsc.png", &art::Format("bsc")},
    {"example.bmc4", "bmc4.png", &art::Format("bmc4")},
    {"example.3", "tricolor.png", &art::Format("3")},
    {"example.atr", "attributes.png", &art::Format("atr")},
    {"example.hlr", "lowresgs.png", &art::Format("hlr"), true},
    {"example.hrg", "timexhrg.png", &art::Format("hrg"), true},
    {"example.nxi", "nxi.png", &art::Format("nxi"), false, true},
    {"example.sl2", "sl2.png", &art::Format("sl2"), false, true},
    {"sl2-320x256.sl2", "sl2-320x256.png", &art::Format("sl2"), false, true},
    {"sl2-640x256.sl2", "sl2-640x256.png", &art::Format("sl2"), false, true},
    {"example.ch$", "chrd.png", &art::Format("chr")},
    {"example.bsp", "bsp.png", &art::Format("bsp"), true},
};

// ZX-Art writes every picture through a gamma 2.2 round trip, rounded to 8
// bits between: the Spectrum's levels come back as they were, two of the
// Next's do not (36 becomes 34, 73 becomes 72).
std::uint32_t ThroughZxArtsGamma(std::uint32_t Rgb) {
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const double value = (Rgb >> shift & 0xFF) / 255.0;
    const double there = std::round(255 * std::pow(value, 2.2)) / 255;
    out |= static_cast<std::uint32_t>(std::lround(255 * std::pow(there, 1 / 2.2)))
           << shift;
  }
  return out;
}

// Each example, named as ZX-Art names it, in ZX-Art's palette is ZX-Art's
// rendering; in ours, a picture of one frame shows each of ZX-Art's colours
// as one and the same of ours.
TEST(Pictures, ZxArtsExamplesAsZxArtRendersThem) {
  if (!std::filesystem::exists(kZxArt + "/MANIFEST.tsv"))
    GTEST_SKIP() << "ZX-Art's examples are not tested: " << kZxArt
                 << "/MANIFEST.tsv is absent (the corpus sits beside the project in CI)";
  for (const auto& example : kExamples) {
    SCOPED_TRACE(example.File);
    EXPECT_EQ(pictures::FormatNamed(example.File), example.Format);
    const Bytes file = ReadFile(kZxArt + "/" + example.File);
    std::string why;
    const auto theirs = pictures::PictureOf(*example.Format, file, ZxArtPalette(), why);
    ASSERT_TRUE(theirs) << why;
    const Image rendering = ReadPng(kZxArt + "/" + example.Rendering);
    ASSERT_EQ(theirs->Width, rendering.width);
    ASSERT_EQ(theirs->Height, rendering.height);
    auto drawn = PixelsOf(*theirs);
    if (example.Next)
      for (auto& pixel : drawn) pixel = ThroughZxArtsGamma(pixel);
    EXPECT_EQ(PixelsDiffering(drawn, PixelsOf(rendering)), 0u);
    if (example.ShownInTurn || example.Next) continue;
    const auto ours =
        pictures::PictureOf(*example.Format, file, pictures::OurPalette(), why);
    ASSERT_TRUE(ours) << why;
    std::map<std::uint32_t, std::uint32_t> colourOf;
    const auto theirPixels = PixelsOf(*theirs), ourPixels = PixelsOf(*ours);
    for (std::size_t i = 0; i < theirPixels.size(); ++i) {
      const auto [kept, isNew] = colourOf.emplace(theirPixels[i], ourPixels[i]);
      ASSERT_EQ(kept->second, ourPixels[i])
          << "pixel " << i << ": one of ZX-Art's colours is two of ours";
    }
  }
}

// ---- Made files: the placement rules written from the formats' own
// descriptions, apart from the decoders' walks --------------------------

// A pattern of pixels and one of attributes (FLASH never set), both varied
// enough that a byte or a row out of place shows.
bool MadePixel(int X, int Y) { return (X * 7 + Y * 3) % 5 < 2; }
std::uint8_t MadeAttribute(int Column, int Row) {
  return static_cast<std::uint8_t>((Column * 5 + Row * 3 + Row / 7) & 0x7F);
}

// The bitmap of MadePixel, in the screen's row order or in rows in order.
Bytes MadeBitmap(bool RowsInOrder = false) {
  Bytes bitmap(formula::kBitmapBytes, 0);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x)
      if (MadePixel(x, y))
        bitmap[RowsInOrder ? static_cast<std::size_t>(y * 32 + x / 8)
                           : formula::BitmapOffset(x, y)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
  return bitmap;
}

std::uint32_t Colour(bool Ink, std::uint8_t Attribute) {
  return Ink ? formula::Ink(Attribute) : formula::Paper(Attribute);
}

// Two colours as the eye sees them shown in turn: each channel's mean in
// linear light.
std::uint32_t SeenInTurn(std::uint32_t First, std::uint32_t Second) {
  std::uint32_t blended = 0;
  for (const int shift : {16, 8, 0})
    blended |=
        std::uint32_t{pictures::LinearMean(static_cast<std::uint8_t>(First >> shift),
                                           static_cast<std::uint8_t>(Second >> shift))}
        << shift;
  return blended;
}

TPicture Decoded(TFormat Format, const Bytes& File) {
  std::string why;
  auto picture = pictures::PictureOf(*Format, File, pictures::OurPalette(), why);
  EXPECT_TRUE(picture) << why;
  return picture.value_or(TPicture{});
}

// Multicolour: an attribute for each strip of 8 pixels by 1, 2 or 4 rows,
// in rows of 32; .mc keeps its bitmap in rows top to bottom.
TEST(Pictures, MulticolourStrips) {
  const struct {
    TFormat Format;
    int StripHeight;
    bool RowsInOrder;
  } formats[] = {{&art::Format("mlt"), 1, false},
                 {&art::Format("mc"), 1, true},
                 {&art::Format("ifl"), 2, false},
                 {&art::Format("mc4"), 4, false}};
  for (const auto& [format, height, rowsInOrder] : formats) {
    SCOPED_TRACE(height);
    Bytes file = MadeBitmap(rowsInOrder);
    for (int strip = 0; strip < formula::kHeight / height; ++strip)
      for (int column = 0; column < 32; ++column)
        file.push_back(MadeAttribute(column, strip));
    const TPicture picture = Decoded(format, file);
    ASSERT_EQ(picture.Width * picture.Height, 256 * 192);
    std::size_t wrong = 0;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x)
        wrong +=
            picture.At(x, y) != Colour(MadePixel(x, y), MadeAttribute(x / 8, y / height));
    EXPECT_EQ(wrong, 0u);
  }
}

// Border screens: the screen 64 pixels in from the left and the top of 384
// x 304, and around it the border's blocks of 8 pixels, two to a byte,
// row by row: 24 bytes a row above and below the screen, 4 at each side of it.
TEST(Pictures, BorderScreens) {
  const auto border = [](std::size_t i) {
    return static_cast<std::uint8_t>((i * 3 + i / 24) % 8 | (i * 5 + 1) % 8 << 3);
  };
  const auto borderAt = [&](int x, int y) {
    const int above = std::min(y, 64), beside = std::clamp(y - 64, 0, 192),
              below = std::max(y - 256, 0);
    std::size_t index = static_cast<std::size_t>(above * 24 + beside * 8 + below * 24);
    const bool besideTheScreen = y >= 64 && y < 256;
    index += static_cast<std::size_t>(besideTheScreen && x >= 320 ? 4 + (x - 320) / 16
                                                                  : x / 16);
    const std::uint8_t byte = border(index);
    return formula::kPaletteRGB[x % 16 < 8 ? byte & 7 : byte >> 3 & 7];
  };
  for (const int stripHeight : {8, 4}) {
    SCOPED_TRACE(stripHeight);
    Bytes file = MadeBitmap();
    // .bmc4: the attributes of each cell's top four rows, then its bottom four's.
    for (int half = 0; half < (stripHeight == 8 ? 1 : 2); ++half)
      for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 32; ++column)
          file.push_back(MadeAttribute(column, row * 2 + half));
    for (std::size_t i = 0; i < 4224; ++i) file.push_back(border(i));
    const TPicture picture =
        Decoded(stripHeight == 8 ? &art::Format("bsc") : &art::Format("bmc4"), file);
    ASSERT_EQ(picture.Width, 384);
    ASSERT_EQ(picture.Height, 304);
    std::size_t wrong = 0;
    for (int y = 0; y < 304; ++y)
      for (int x = 0; x < 384; ++x) {
        const bool inside = x >= 64 && x < 320 && y >= 64 && y < 256;
        const int sx = x - 64, sy = y - 64;
        const int strip = stripHeight == 8 ? sy / 8 * 2 : sy / 4;
        wrong += picture.At(x, y) !=
                 (inside ? Colour(MadePixel(sx, sy), MadeAttribute(sx / 8, strip))
                         : borderAt(x, y));
      }
    EXPECT_EQ(wrong, 0u);
  }
}

// The blend of every pair of channel values is the sRGB formula's, worked
// out here with the maths library: each value through the transfer
// function, the mean, back through its inverse, rounded.
TEST(Pictures, LinearMeanOfEveryPairIsTheFormulas) {
  const auto toLinear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto fromLinear = [](double linear) {
    const double c =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
  };
  int wrong = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      wrong += pictures::LinearMean(static_cast<std::uint8_t>(a),
                                    static_cast<std::uint8_t>(b)) !=
               fromLinear((toLinear(a) + toLinear(b)) / 2);
  EXPECT_EQ(wrong, 0);
}

// Two screens shown in turn blend each channel in linear light: black over
// bright white is 188 in each, not the plain mean's 128; and the second
// screen of a pair is not the first's.
TEST(Pictures, ScreensShownInTurnBlendInLinearLight) {
  EXPECT_EQ(pictures::LinearMean(0, 255), 188);
  EXPECT_EQ(pictures::LinearMean(0, 205), 150);
  EXPECT_EQ(pictures::LinearMean(205, 255), 232);
  Bytes file(formula::kBitmapBytes, 0);
  file.resize(formula::kScreenBytes, 0x00);  // black on black
  file.resize(formula::kScreenBytes + formula::kBitmapBytes, 0);
  file.resize(2 * formula::kScreenBytes, 0x78);  // bright white paper
  const TPicture picture = Decoded(&art::Format("gsc"), file);
  ASSERT_EQ(picture.Pixels.size(), 256u * 192u);
  for (const std::uint32_t pixel : picture.Pixels) ASSERT_EQ(pixel, 0xBCBCBCu);
}

// MultiArtist: a 256-byte header ("MGH", version 1, the attributes' strip
// height), both bitmaps, both screens' attributes; at 8 x 1 the middle 16
// columns have one a row and the 8 at each side one a cell, after them.
TEST(Pictures, MultiArtistPairs) {
  for (const int mode : {1, 2, 4, 8}) {
    SCOPED_TRACE(mode);
    Bytes file{'M', 'G', 'H', 1, static_cast<std::uint8_t>(mode)};
    file.resize(256, 0);
    const Bytes bitmap = MadeBitmap();
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    // The second screen's attributes are the first's with the ink and the
    // paper swapped: the pair blends each pixel's ink with its paper.
    const auto attribute = [&](int screen, int column, int strip) {
      const std::uint8_t a = MadeAttribute(column, strip);
      return screen ? static_cast<std::uint8_t>((a & 0x40) | (a & 7) << 3 | (a >> 3 & 7))
                    : a;
    };
    for (int screen = 0; screen < 2; ++screen)
      if (mode == 1) {
        for (int y = 0; y < 192; ++y)
          for (int column = 8; column < 24; ++column)
            file.push_back(attribute(screen, column, y));
      } else {
        for (int strip = 0; strip < 192 / mode; ++strip)
          for (int column = 0; column < 32; ++column)
            file.push_back(attribute(screen, column, strip));
      }
    if (mode == 1)
      for (int screen = 0; screen < 2; ++screen)
        for (int row = 0; row < 24; ++row)
          for (const int first : {0, 24})
            for (int column = first; column < first + 8; ++column)
              file.push_back(attribute(screen, column, 1000 + row));
    const TPicture picture = Decoded(&art::Format("mg"), file);
    ASSERT_EQ(picture.Pixels.size(), 256u * 192u);
    std::size_t wrong = 0;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        const int column = x / 8;
        const int strip =
            mode == 1 ? (column >= 8 && column < 24 ? y : 1000 + y / 8) : y / mode;
        const bool ink = MadePixel(x, y);
        const std::uint32_t first = Colour(ink, attribute(0, column, strip)),
                            second = Colour(ink, attribute(1, column, strip));
        wrong += picture.At(x, y) != SeenInTurn(first, second);
      }
    EXPECT_EQ(wrong, 0u);
  }
}

// Tricolour: three bitmaps, red, green and blue: a frame alone set lights
// its own channel alone, all three make bright white.
TEST(Pictures, TricolourFramesAreRedGreenBlue) {
  const struct {
    std::vector<int> Set;
    std::uint32_t Colour;
  } rows[] = {
      {{0}, 0xFF0000}, {{1}, 0x00FF00}, {{2}, 0x0000FF}, {{0, 1, 2}, 0xFFFFFF}, {{}, 0}};
  for (const auto& [set, colour] : rows) {
    Bytes file(3 * formula::kBitmapBytes, 0);
    for (const int frame : set)
      std::fill_n(file.begin() + frame * static_cast<int>(formula::kBitmapBytes),
                  formula::kBitmapBytes, 0xFF);
    const TPicture picture = Decoded(&art::Format("3"), file);
    for (const std::uint32_t pixel : picture.Pixels) ASSERT_EQ(pixel, colour);
  }
}

// Attribute art and the low-resolution gigascreen: attributes over a fixed
// pattern, a checkerboard (odd pixels ink) or the file's 8 rows at 84.
TEST(Pictures, AttributesOverAPattern) {
  Bytes atr;
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 32; ++column) atr.push_back(MadeAttribute(column, row));
  const TPicture attributes = Decoded(&art::Format("atr"), atr);
  std::size_t wrong = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      wrong +=
          attributes.At(x, y) != Colour((x + y) % 2 == 1, MadeAttribute(x / 8, y / 8));
  EXPECT_EQ(wrong, 0u);

  Bytes hlr(84, 0x11);
  for (const int row : {0x80, 0x41, 0x22, 0x14, 0x08, 0xFF, 0x00, 0xA5})
    hlr.push_back(static_cast<std::uint8_t>(row));
  hlr.insert(hlr.end(), atr.begin(), atr.end());
  hlr.insert(hlr.end(), atr.begin(), atr.end());  // the same twice: no blend to see
  const TPicture low = Decoded(&art::Format("hlr"), hlr);
  wrong = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      wrong += low.At(x, y) !=
               Colour(hlr[84 + static_cast<std::size_t>(y % 8)] >> (7 - x % 8) & 1,
                      MadeAttribute(x / 8, y / 8));
  EXPECT_EQ(wrong, 0u);
}

// A CHR$ of Columns x Rows cells of colour type Type (9: one screen, 18:
// two), each cell's rows and attribute from MadePixel and MadeAttribute,
// the second screen's attributes 0x47 (bright white on black).
Bytes MadeCharacters(int Columns, int Rows, std::uint8_t Type) {
  Bytes file{'C',
             'h',
             'R',
             '$',
             static_cast<std::uint8_t>(Columns),
             static_cast<std::uint8_t>(Rows),
             Type};
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column)
      for (int screen = 0; screen < (Type == 18 ? 2 : 1); ++screen) {
        for (int line = 0; line < 8; ++line) {
          std::uint8_t byte = 0;
          for (int bit = 0; bit < 8; ++bit)
            if (MadePixel(column * 8 + bit, row * 8 + line + screen))
              byte |= static_cast<std::uint8_t>(0x80 >> bit);
          file.push_back(byte);
        }
        file.push_back(screen ? 0x47 : MadeAttribute(column, row));
      }
  return file;
}

// CHR$: cells in reading order, each its rows then its attribute; a second
// screen's cell right after the first's, the two shown in turn.
TEST(Pictures, CharacterCells) {
  for (const std::uint8_t type : {std::uint8_t{9}, std::uint8_t{18}}) {
    SCOPED_TRACE(type);
    const TPicture picture = Decoded(&art::Format("chr"), MadeCharacters(5, 3, type));
    ASSERT_EQ(picture.Width, 40);
    ASSERT_EQ(picture.Height, 24);
    std::size_t wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        const std::uint32_t first = Colour(MadePixel(x, y), MadeAttribute(x / 8, y / 8));
        const std::uint32_t second = Colour(MadePixel(x, y + 1), 0x47);
        wrong += picture.At(x, y) != (type == 9 ? first : SeenInTurn(first, second));
      }
    EXPECT_EQ(wrong, 0u);
  }
}

// Trefi's .bsp: a 70-byte header ("bsp", flags: bit 7 two screens, bit 6
// borders in runs; the borders' colours; title and author), the offset of
// the second border's runs (with two screens and runs), the screens, the
// runs: a colour and a length a byte (0: to the end of the row's stretch,
// 1: the next byte's count, 2: 12, more: 13 and it; in pairs of pixels),
// row by row around the screen at (64, 64) of 384 x 304.
Bytes BspHeader(std::uint8_t Flags, std::uint8_t Colours) {
  Bytes file{'b', 's', 'p', Flags, 0, Colours};
  file.resize(70, ' ');
  return file;
}
// Runs to the end of each stretch, the colour of Colour(row).
template <typename TColour>
Bytes RunsByRow(TColour Colour) {
  Bytes runs;
  for (int y = 0; y < 304; ++y)
    for (int stretch = 0; stretch < (y >= 64 && y < 256 ? 2 : 1); ++stretch)
      runs.push_back(static_cast<std::uint8_t>(Colour(y)));
  return runs;
}
TEST(Pictures, TrefiBorderScreens) {
  const Bytes screen = [] {
    Bytes bytes = MadeBitmap();
    for (int row = 0; row < 24; ++row)
      for (int column = 0; column < 32; ++column)
        bytes.push_back(MadeAttribute(column, row));
    return bytes;
  }();
  const auto expect = [&](const TPicture& Picture, auto Border, bool Two) {
    ASSERT_EQ(Picture.Width, 384);
    ASSERT_EQ(Picture.Height, 304);
    std::size_t wrong = 0;
    for (int y = 0; y < 304; ++y)
      for (int x = 0; x < 384; ++x) {
        const bool inside = x >= 64 && x < 320 && y >= 64 && y < 256;
        const std::uint32_t own = inside
                                      ? Colour(MadePixel(x - 64, y - 64),
                                               MadeAttribute((x - 64) / 8, (y - 64) / 8))
                                      : 0;
        const auto [first, second] = Border(x, y);
        const std::uint32_t expected =
            inside ? own
            : Two  ? SeenInTurn(formula::kPaletteRGB[static_cast<std::size_t>(first)],
                                formula::kPaletteRGB[static_cast<std::size_t>(second)])
                   : formula::kPaletteRGB[static_cast<std::size_t>(first)];
        wrong += Picture.At(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0u);
  };
  // One screen, a border of one colour (bits 0-2).
  Bytes one = BspHeader(0, 3 | 5 << 3);
  one.insert(one.end(), screen.begin(), screen.end());
  expect(
      Decoded(&art::Format("bsp"), one),
      [](int, int) {
        return std::pair{3, 3};
      },
      false);
  // Two screens with borders in runs, shown in turn; the first border's
  // first row in runs of each length.
  Bytes two = BspHeader(0xC0, 0);
  two.insert(two.end(), {0, 0});
  two.insert(two.end(), screen.begin(), screen.end());
  two.insert(two.end(), screen.begin(), screen.end());
  Bytes first = {1 << 3 | 2, 10, 2 << 3 | 5, 3 << 3 | 6};  // 20, 24 and 32 pixels
  const Bytes rest = RunsByRow([](int y) { return y % 8; });
  first.insert(first.end(), rest.begin(), rest.end());
  two.insert(two.end(), first.begin(), first.end());
  const std::size_t secondAt = two.size();
  two[70] = static_cast<std::uint8_t>(secondAt),
  two[71] = static_cast<std::uint8_t>(secondAt >> 8);
  const Bytes second = RunsByRow([](int y) { return 7 - y % 8; });
  two.insert(two.end(), second.begin(), second.end());
  expect(
      Decoded(&art::Format("bsp"), two),
      [](int x, int y) {
        const int runs = x < 20 ? 2 : x < 44 ? 5 : x < 76 ? 6 : 0;
        return std::pair{y == 0 ? runs : y % 8, 7 - y % 8};
      },
      true);
  // A run past the picture's end, a count missing, runs that end a row
  // short of the border's end (the file cut in its runs), the second border
  // outside the file, a file cut in its screens: no picture.
  const Bytes endsEarly(two.begin(), two.end() - 1);
  Bytes past = two;
  past.push_back(7);
  Bytes missing = two;
  missing.push_back(1 << 3);
  Bytes outside = two;
  outside[71] = 0xFF;
  const Bytes cut(two.begin(), two.begin() + 72 + 13000);
  Bytes longer = one;
  longer.push_back(0);
  for (const Bytes& bad : {past, missing, endsEarly, outside, cut, longer}) {
    std::string why;
    EXPECT_FALSE(
        pictures::PictureOf(art::Format("bsp"), bad, pictures::OurPalette(), why));
    EXPECT_FALSE(why.empty());
  }
}

// Every format takes its own lengths alone: the file cut at every byte, or
// one byte longer, is refused with a reason, but at the format's other
// lengths, which are what the table of formats offers; so is MultiArtist's header with
// another signature, version or strip height.
TEST(Pictures, OnlyTheFormatsOwnLengths) {
  const auto multiArtist = [](std::uint8_t mode, std::size_t length) {
    Bytes file{'M', 'G', 'H', 1, mode};
    file.resize(length, 0);
    return file;
  };
  const std::set<std::size_t> multiArtistLengths = {19456, 18688, 15616, 14080},
                              nextImage = {49152, 49664},
                              layer2 = {49152, 49280, 49408, 49664, 81920,
                                        81936, 81952, 82176, 82432};
  // Cut at 49280, the .sl2 is 256 x 192 behind the +3DOS header it starts
  // with.
  Bytes layer2Headed = plus3dos::Headed(Bytes(49152));
  layer2Headed.resize(82432, 0);
  const struct {
    TFormat Format;
    Bytes File;
    std::set<std::size_t> Lengths;  // the format's other lengths
  } files[] = {
      {&art::Format("gsc"), Bytes(13824), {}},
      {&art::Format("mlt"), Bytes(12288), {}},
      {&art::Format("mc"), Bytes(12288), {}},
      {&art::Format("ifl"), Bytes(9216), {}},
      {&art::Format("mc4"), Bytes(7680), {}},
      {&art::Format("mg"), multiArtist(1, 19456), {}},
      {&art::Format("mg"), multiArtist(2, 18688), {}},
      {&art::Format("mg"), multiArtist(4, 15616), {}},
      {&art::Format("mg"), multiArtist(8, 14080), {}},
      {&art::Format("bsc"), Bytes(11136), {}},
      {&art::Format("bmc4"), Bytes(11904), {}},
      {&art::Format("3"), Bytes(18432), {}},
      {&art::Format("atr"), Bytes(768), {}},
      {&art::Format("hlr"), Bytes(1628), {}},
      {&art::Format("hrg"), Bytes(24578), {}},
      {&art::Format("nxi"), Bytes(49664), nextImage},
      {&art::Format("sl2"), layer2Headed, layer2},
      {&art::Format("chr"), MadeCharacters(3, 2, 9), {}},
      {&art::Format("chr"), MadeCharacters(1, 1, 18), {}},
  };
  for (const auto& [format, whole, lengths] : files) {
    SCOPED_TRACE(whole.size());
    EXPECT_LE(whole.size(), pictures::LargestFile(*format));
    Bytes longer = whole;
    longer.push_back(0);
    for (std::size_t length = 0; length <= longer.size(); ++length) {
      const std::span<const std::uint8_t> cut(longer.data(), length);
      std::string why;
      const auto picture = pictures::PictureOf(*format, cut, pictures::OurPalette(), why);
      const bool its = length == whole.size() || lengths.contains(length);
      ASSERT_EQ(picture.has_value(), its) << length << ": " << why;
      ASSERT_EQ(why.empty(), its) << length;
      // The lengths the companions are offered, read before a byte is, are
      // the reader's own (MultiArtist's of every mode); a format whose
      // header says how long takes any length up to its largest there.
      const bool offered = format == &art::Format("mg")
                               ? multiArtistLengths.contains(length)
                               : its || format == &art::Format("chr");
      ASSERT_EQ(pictures::MayHaveSize(*format, length), offered) << length;
    }
  }
  for (const Bytes& header :
       {Bytes{'c', 'h', 'r', '#', 1, 1, 9}, Bytes{'c', 'h', 'r', '$', 1, 1, 8},
        Bytes{'C', 'H', 'R', '$', 0, 1, 9}, Bytes{'c', 'h', 'r', '$', 1, 0, 9}}) {
    Bytes file = header;
    file.resize(7 + 9, 0);
    std::string why;
    EXPECT_FALSE(
        pictures::PictureOf(art::Format("chr"), file, pictures::OurPalette(), why));
    EXPECT_FALSE(why.empty());
  }
  for (const Bytes& header : {Bytes{'M', 'G', 'X', 1, 8}, Bytes{'M', 'G', 'H', 2, 8},
                              Bytes{'M', 'G', 'H', 1, 3}, Bytes{'M', 'G', 'H', 1, 0}}) {
    Bytes file = header;
    file.resize(14080, 0);
    std::string why;
    EXPECT_FALSE(
        pictures::PictureOf(art::Format("mg"), file, pictures::OurPalette(), why));
    EXPECT_FALSE(why.empty());
  }
}

// The Next's 9-bit colours: RRRGGGBB, the blue's last bit from a second
// byte, or set with the other blue bits where there is none (and in the
// default palette, entry I is the colour I); each 3-bit level 0, 36, ...
// 255. Layer 2 at 320 and 640 x 256 is stored in columns, 640's two pixels
// a byte, the high half first; 256 x 192 in rows.
std::uint32_t NextColour(unsigned High, unsigned BlueLow) {
  static const unsigned kLevels[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  return kLevels[High >> 5] << 16 | kLevels[High >> 2 & 7] << 8 |
         kLevels[(High & 3) << 1 | BlueLow];
}
TEST(Pictures, NextLayer2) {
  // 640 x 256 in a palette of 16 two-byte entries.
  Bytes wide(81920);
  for (int x = 0; x < 640; ++x)
    for (int y = 0; y < 256; ++y) {
      const auto entry = static_cast<std::uint8_t>((x * 3 + y) & 15);
      auto& byte = wide[static_cast<std::size_t>(x / 2 * 256 + y)];
      byte = static_cast<std::uint8_t>(x % 2 ? (byte & 0xF0) | entry : entry << 4);
    }
  for (unsigned i = 0; i < 16; ++i) {
    wide.push_back(static_cast<std::uint8_t>(i * 16 + 7));
    wide.push_back(static_cast<std::uint8_t>(i % 2));
  }
  const TPicture picture = Decoded(&art::Format("sl2"), wide);
  ASSERT_EQ(picture.Width, 640);
  ASSERT_EQ(picture.Height, 256);
  std::size_t wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 640; ++x) {
      const unsigned entry = static_cast<unsigned>((x * 3 + y) & 15);
      wrong += picture.At(x, y) != NextColour(entry * 16 + 7, entry % 2);
    }
  EXPECT_EQ(wrong, 0u);
  // 256 x 192 and 320 x 256, each with palettes of one byte an entry and
  // of two.
  for (const auto& [width, height] : {std::pair{256, 192}, std::pair{320, 256}})
    for (const std::size_t entryBytes : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                   std::to_string(entryBytes) + " bytes an entry");
      const auto pixels = static_cast<std::size_t>(width * height);
      Bytes file(pixels);
      for (std::size_t i = 0; i < pixels; ++i)
        file[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
      for (unsigned entry = 0; entry < 256; ++entry) {
        file.push_back(static_cast<std::uint8_t>(entry * 13 + 5));
        if (entryBytes == 2) file.push_back(static_cast<std::uint8_t>(entry % 3 == 0));
      }
      const TPicture decoded = Decoded(&art::Format("sl2"), file);
      ASSERT_EQ(decoded.Width, width);
      ASSERT_EQ(decoded.Height, height);
      wrong = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::size_t at = width == 256 ? static_cast<std::size_t>(y * 256 + x)
                                              : static_cast<std::size_t>(x * 256 + y);
          const unsigned entry = file[at], high = (entry * 13 + 5) & 0xFF;
          const unsigned blueLow = entryBytes == 2 ? entry % 3 == 0 : (high & 3) != 0;
          wrong += decoded.At(x, y) != NextColour(high, blueLow);
        }
      EXPECT_EQ(wrong, 0u);
    }
  // 320 x 256 and 256 x 192 alone: the default palette.
  Bytes large(81920), small(49152);
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<std::uint8_t>(i * 5);
  for (std::size_t i = 0; i < small.size(); ++i)
    small[i] = static_cast<std::uint8_t>(i * 3);
  const TPicture columns = Decoded(&art::Format("sl2"), large);
  const TPicture rows = Decoded(&art::Format("nxi"), small);
  wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 320; ++x) {
      const unsigned i = large[static_cast<std::size_t>(x * 256 + y)];
      wrong += columns.At(x, y) != NextColour(i, (i & 3) != 0);
    }
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      const unsigned i = small[static_cast<std::size_t>(y * 256 + x)];
      wrong += rows.At(x, y) != NextColour(i, (i & 3) != 0);
    }
  EXPECT_EQ(wrong, 0u);
}

// Timex hi-res gigascreen: each screen's two bitmaps alternate byte by byte
// along a row of 512, in the bright ink its colour byte's bits 3-5 choose
// and the opposite paper; every row shown twice.
TEST(Pictures, TimexHiResGigascreen) {
  Bytes file;
  for (int screen = 0; screen < 2; ++screen) {
    for (int half = 0; half < 2; ++half) {
      Bytes bitmap(formula::kBitmapBytes, 0);
      for (int y = 0; y < 192; ++y)
        for (int x = half * 8; x < 512; x += 16)
          for (int bit = 0; bit < 8; ++bit)
            if (MadePixel(x + bit, y + screen))
              bitmap[formula::BitmapOffset(x / 16 * 8, y)] |=
                  static_cast<std::uint8_t>(0x80 >> bit);
      file.insert(file.end(), bitmap.begin(), bitmap.end());
    }
    file.push_back(static_cast<std::uint8_t>(screen ? 2 << 3 : 6 << 3));
  }
  const TPicture picture = Decoded(&art::Format("hrg"), file);
  ASSERT_EQ(picture.Width, 512);
  ASSERT_EQ(picture.Height, 384);
  std::size_t wrong = 0;
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 512; ++x) {
      // Screen 0: bright yellow on bright blue; screen 1: bright red on bright cyan.
      const std::uint32_t first = MadePixel(x, y / 2) ? 0xFFFF00 : 0x0000FF,
                          second = MadePixel(x, y / 2 + 1) ? 0xFF0000 : 0x00FFFF;
      wrong += picture.At(x, y) != SeenInTurn(first, second);
    }
  EXPECT_EQ(wrong, 0u);
}

// A 256 x 192 Layer 2 saved on a +3 disk: its pixels behind the +3DOS
// header of a CODE file of their length, at any address. A header that is
// no such header is refused, not skipped.
TEST(Pictures, NextLayer2BehindAPlus3DosHeader) {
  Bytes pixels(49152);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 3 + i / 256);
  const TPicture bare = Decoded(&art::Format("sl2"), pixels);
  EXPECT_EQ(Decoded(&art::Format("sl2"), plus3dos::Headed(pixels, {.load = 0})).Pixels,
            bare.Pixels);
  const plus3dos::Header spoilt[] = {{.signature = "PLUS3DOT"},
                                     {.type = 0},
                                     {.wholeLengthDelta = 1},
                                     {.codeLengthDelta = -1},
                                     {.checksumDelta = 1}};
  for (const plus3dos::Header& header : spoilt) {
    const Bytes file = plus3dos::Headed(pixels, header);
    ASSERT_EQ(file.size(), 49280u);
    std::string why;
    EXPECT_FALSE(
        pictures::PictureOf(art::Format("sl2"), file, pictures::OurPalette(), why));
    EXPECT_NE(why.find("no +3DOS header"), std::string::npos) << why;
  }
}

// Every format has its made file, which the companions' tests read through
// each companion and type through the desktop's type database.
TEST(Pictures, EveryFormatHasItsMadeFile) {
  const auto made = art::OneOfEach();
  for (const pictures::TFacts& format : pictures::AllFormats())
    EXPECT_TRUE(std::ranges::any_of(
        made, [&](const art::File& file) { return file.format == &format; }))
        << "no made file of " << format.Key << " in tests/support/art_files.h";
}

// Names: the extension in any case names the format; other names none.
TEST(Pictures, FormatsByName) {
  const std::pair<std::string, TFormat> names[] = {
      {"a.IMG", &art::Format("gsc")},
      {"dir.mg1/x.gsc", &art::Format("gsc")},
      {"b.Mlt", &art::Format("mlt")},
      {"c.mc", &art::Format("mc")},
      {"d.ifl", &art::Format("ifl")},
      {"e.mc4", &art::Format("mc4")},
      {"f.mg8", &art::Format("mg")},
      {"g.bsc", &art::Format("bsc")},
      {"h.bmc4", &art::Format("bmc4")},
      {"i.3", &art::Format("3")},
      {"j.53c", &art::Format("atr")},
      {"k.hlr", &art::Format("hlr")},
      {"p.HRG", &art::Format("hrg")},
      {"q.nxi", &art::Format("nxi")},
      {"r.Sl2", &art::Format("sl2")},
      {"s.ch$", &art::Format("chr")},
      {"t.CHR$", &art::Format("chr")},
      {"u.bsp", &art::Format("bsp")},
      {"l.scr", nullptr},
      {"m.stl", nullptr},
      {"n.sxg", nullptr},
      {"mg1", nullptr},
      {"dir.mg1/file", nullptr},
      {"o.img.gz", nullptr},
  };
  for (const auto& [name, format] : names)
    EXPECT_EQ(pictures::FormatNamed(name), format) << name;
}

}  // namespace
