// The layouts a screen file's length gives, decoded on memory by the core
// that the thumbnailer, the GdkPixbuf loader and the Qt plugins share,
// against the layouts written out pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_picture.h"
#include "support/memory_surface.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"
#include "uscrkiv.h"

namespace {

check::PictureView ViewOf(const screen_picture::TPicture& picture) {
  return {picture.Width, picture.Height,
          [&picture](int x, int y) { return picture.At(x, y); }};
}

// The picture the core gives for a whole file: the screen after a valid
// +3DOS header, or the file itself.
screen_picture::TPicture DecodeFile(std::span<const std::uint8_t> file) {
  const auto screen = screen::ScreenOf(file);
  if (!screen) throw std::runtime_error("not a screen");
  return screen_picture::Decode(*screen);
}

// Every layout, made of random bytes (attributes with FLASH and BRIGHT in
// every mix, random palettes), bare and behind a +3DOS header, with the
// picture's size the layout gives.
TEST(Layouts, MadeFilesOfEveryLayout) {
  struct Row {
    std::size_t length;
    int width, height;
  };
  const Row rows[] = {{6144, 256, 192},  {6500, 256, 192},  {6912, 256, 192},
                      {6975, 256, 192},  {6976, 256, 192},  {12288, 256, 192},
                      {12289, 512, 384}, {12352, 256, 192}, {12353, 512, 384}};
  std::uint32_t seed = 400;
  for (const Row& row : rows)
    for (int sample = 0; sample < 3; ++sample) {
      const auto screen = formula::PseudoRandomBytes(row.length, ++seed);
      for (const auto& file : {screen, plus3dos::Headed(screen)}) {
        SCOPED_TRACE(testing::Message() << row.length << " bytes, seed " << seed
                                        << (file.size() > row.length ? ", headed" : ""));
        const auto picture = DecodeFile(file);
        EXPECT_EQ(picture.Width, row.width);
        EXPECT_EQ(picture.Height, row.height);
        EXPECT_TRUE(check::SamePicture(ViewOf(picture), check::LayoutPicture(screen)));
      }
    }
}

// A plain screen is the viewer's picture: its decoder draws it, pixel for
// pixel as in its window. (A bitmap alone is not: see the thumbnailer's
// layouts.)
TEST(Layouts, PlainScreensAreTheViewers) {
  for (std::size_t length : {6300u, 6912u, 6975u}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const auto screen = formula::PseudoRandomBytes(length, 77);
    MemorySurface viewer;
    PAINTSCREEN(screen, viewer);
    EXPECT_TRUE(check::SamePicture(
        ViewOf(screen_picture::Decode(screen)),
        {256, 192, [&viewer](int x, int y) { return viewer.At(x, y); }}));
  }
}

// ULAplus registers, GGGRRRBB, each level's three bits repeated; blue's
// third bit is the OR of its two.
TEST(Layouts, UlaPlusColours) {
  struct Row {
    std::uint8_t reg;
    std::uint32_t rgb;
  };
  const Row rows[] = {
      {0x00, 0x000000}, {0xFF, 0xFFFFFF}, {0x01, 0x00006D}, {0x02, 0x0000B6},
      {0x03, 0x0000FF}, {0x1C, 0xFF0000}, {0xE0, 0x00FF00}, {0x24, 0x242400},
      {0x48, 0x494900}, {0x6C, 0x6D6D00}, {0x90, 0x929200}, {0xB4, 0xB6B600},
      {0xD8, 0xDBDB00}, {0x11, 0x92006D},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(screen_picture::UlaPlusColour(row.reg), row.rgb)
        << "register " << std::hex << int{row.reg};
    EXPECT_EQ(formula::UlaPlusRGB(row.reg), row.rgb) << "the tests' own rule";
  }
}

// A hi-res screen's colour byte: bits 3 to 5 are k, ink colour k and paper
// 7 - k, both BRIGHT (registers 24 + k and 31 - k with a palette); the mode
// bits around them change nothing.
TEST(Layouts, HiResColourByte) {
  std::vector<std::uint8_t> screen(12289, 0);
  for (std::size_t i = 0; i < 6144; ++i) screen[i] = 0xF0;  // ink, then paper
  std::vector<std::uint8_t> withPalette = screen;
  withPalette.resize(12353);
  for (std::size_t i = 0; i < 64; ++i)
    withPalette[12289 + i] = static_cast<std::uint8_t>(i * 4 + 1);  // all distinct
  for (unsigned k = 0; k < 8; ++k)
    for (unsigned mode : {0x00u, 0x06u, 0x07u, 0xC7u}) {
      const auto colourByte = static_cast<std::uint8_t>(k << 3 | mode);
      SCOPED_TRACE(testing::Message() << "colour byte " << std::hex << int{colourByte});
      screen[12288] = withPalette[12288] = colourByte;
      const auto plain = screen_picture::Decode(screen);
      EXPECT_EQ(plain.At(0, 0), formula::kPaletteRGB[8 + k]);
      EXPECT_EQ(plain.At(4, 1), formula::kPaletteRGB[15 - k]);
      EXPECT_TRUE(check::SamePicture(ViewOf(plain), check::LayoutPicture(screen)));
      const auto coloured = screen_picture::Decode(withPalette);
      EXPECT_EQ(coloured.At(0, 0), formula::UlaPlusRGB(withPalette[12289 + 24 + k]));
      EXPECT_EQ(coloured.At(4, 1), formula::UlaPlusRGB(withPalette[12289 + 31 - k]));
      EXPECT_TRUE(
          check::SamePicture(ViewOf(coloured), check::LayoutPicture(withPalette)));
    }
  screen[12288] = 0;
  const auto black = screen_picture::Decode(screen);
  EXPECT_EQ(black.At(0, 0), 0x000000u) << "0: black ink";
  EXPECT_EQ(black.At(4, 0), 0xFFFFFFu) << "0: on bright white";
}

// Hi-res: screen 1's byte, then screen 2's, across each line, every line
// shown twice.
TEST(Layouts, HiResByteOrder) {
  std::vector<std::uint8_t> screen(12289, 0);
  screen[0] = 0x80;         // screen 1, line 0, column 0: pixel 0
  screen[6144 + 1] = 0x01;  // screen 2, line 0, column 1: pixel 16 + 8 + 7
  screen[256] = 0xFF;       // screen 1, line 1: pixels 0 to 7 of lines 2 and 3
  screen[12288] = 0x38;     // white ink on black
  const auto picture = screen_picture::Decode(screen);
  std::vector<std::pair<int, int>> ink;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x)
      if (picture.At(x, y) != 0) ink.emplace_back(x, y);
  std::vector<std::pair<int, int>> expected = {{0, 0}, {31, 0}, {0, 1}, {31, 1}};
  for (int y : {2, 3})
    for (int x = 0; x < 8; ++x) expected.emplace_back(x, y);
  std::sort(ink.begin(), ink.end(), [](auto a, auto b) {
    return std::pair(a.second, a.first) < std::pair(b.second, b.first);
  });
  EXPECT_EQ(ink, expected);
}

// Every real file of each layout, as it was saved.
TEST(Layouts, RealFiles) {
  SKIP_WITHOUT_REAL_SCREENS();
  for (const real::Screen& file : real::Screens()) {
    SCOPED_TRACE(file.name);
    const auto screen = screen::ScreenOf(file.file);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->data(), file.ScreenBytes().data());
    EXPECT_TRUE(check::SamePicture(ViewOf(screen_picture::Decode(*screen)),
                                   check::LayoutPicture(file.ScreenBytes())));
  }
  for (const real::Screen& file : real::NotScreens())
    EXPECT_FALSE(screen::ScreenOf(file.file)) << file.name;
}

// The size check that programs make before they read a byte never refuses
// a file whose bytes would hold a screen.
TEST(ScreenRule, SizeCheckKeepsEveryScreen) {
  const auto code = formula::PseudoRandomBytes(12353, 5);
  for (std::size_t size = 0; size <= 12600; ++size) {
    const auto bare = formula::PseudoRandomBytes(size, 6);
    const bool holds =
        screen::ScreenOf(bare) ||
        (size > 128 && size - 128 <= code.size() &&
         screen::ScreenOf(plus3dos::Headed(std::span(code).first(size - 128))));
    EXPECT_TRUE(!holds || screen::MayHoldAScreen(size)) << size << " bytes";
  }
  for (std::size_t size : {6143u, 7105u, 12287u, 12354u, 12481u + 1})
    EXPECT_FALSE(screen::MayHoldAScreen(size)) << size << " bytes";
}

}  // namespace
