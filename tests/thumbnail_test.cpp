// The thumbnailer's work on memory: the sizes and pixels of Scale, and the
// reading of its INPUT argument as a path.
#include "thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "scaling.h"
#include "support/picture_check.h"
#include "support/screen_formula.h"

namespace {

check::PictureView ViewOf(const scaling::TPicture& picture) {
  return {picture.Width, picture.Height,
          [&picture](int x, int y) { return picture.At(x, y); }};
}

// The rounded mean of every pixel of the screen, channel by channel.
std::uint32_t MeanOfScreen(std::span<const std::uint8_t> screen) {
  std::uint32_t mean = 0;
  for (int shift : {16, 8, 0}) {
    std::uint64_t sum = 0;
    for (int y = 0; y < formula::kHeight; ++y)
      for (int x = 0; x < formula::kWidth; ++x)
        sum += (*formula::PixelRGB(screen, x, y) >> shift) & 0xFF;
    const std::uint64_t count = formula::kWidth * formula::kHeight;
    mean |= static_cast<std::uint32_t>((sum + count / 2) / count) << shift;
  }
  return mean;
}

// The largest picture of the screen's shape that fits Size x Size, rounded to
// whole pixels and never empty; from 256 up only whole enlargements.
TEST(Thumbnail, ScaleSizes) {
  struct Row {
    int size, width, height;
  };
  const Row rows[] = {{1, 1, 1},       {2, 2, 2},         {10, 10, 8},
                      {255, 255, 191}, {256, 256, 192},   {257, 256, 192},
                      {511, 256, 192}, {4096, 4096, 3072}};
  const auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 81);
  const auto picture = screen_picture::Decode(screen);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "size " << row.size);
    const auto scaled = scaling::Scale(picture, row.size);
    EXPECT_EQ(scaled.Width, row.width);
    EXPECT_EQ(scaled.Height, row.height);
    if (row.size >= 256) {
      EXPECT_TRUE(check::SamePicture(ViewOf(scaled),
                                     check::ScreenPicture(screen, 0, row.width / 256)));
    }
  }
  const auto one = scaling::Scale(picture, 1);
  EXPECT_TRUE(check::SamePicture(ViewOf(one),
                                 {1, 1, [&](int, int) { return MeanOfScreen(screen); }}));
}

// A hi-res picture (512 x 384) is enlarged in whole blocks from its own
// width up, and reduced by area means below it: 2 x 2 means at 256.
TEST(Thumbnail, HiResSizes) {
  auto screen = formula::PseudoRandomBytes(12289, 82);
  screen[12288] = 0x10;  // red ink on bright cyan: every mean differs
  const auto picture = screen_picture::Decode(screen);
  ASSERT_EQ(picture.Width, 512);
  for (int size : {512, 1024, 1500}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    const int scale = size / 512;
    EXPECT_TRUE(check::SamePicture(ViewOf(scaling::Scale(picture, size)),
                                   check::LayoutPicture(screen, scale)));
  }
  const auto half = scaling::Scale(picture, 256);
  const auto full = check::LayoutPicture(screen);
  EXPECT_TRUE(check::SamePicture(
      ViewOf(half), {256, 192, [&](int x, int y) {
                       std::uint32_t mean = 0;
                       for (int shift : {16, 8, 0}) {
                         std::uint32_t sum = 2;  // rounds
                         for (int i = 0; i < 4; ++i)
                           sum +=
                               full.pixel(2 * x + i % 2, 2 * y + i / 2) >> shift & 0xFF;
                         mean |= sum / 4 << shift;
                       }
                       return mean;
                     }}));
}

// Pictures of every size the formats have (a border screen's 384 x 304,
// hi-res lines shown twice, the Next's 640 x 256), and two of no format's
// whose columns shrink by a whole 2 or 4 and rows by no whole factor, in
// colours whose three channels differ everywhere, reduced to sizes with and
// without a whole factor: each pixel is the rounded mean of the area it covers, each
// source pixel weighted by how much of it lies under it, as summed here pixel by pixel.
TEST(Thumbnail, AreaMeansAtEverySize) {
  struct Row {
    int width, height, rowsShown, size;
  };
  const Row rows[] = {{384, 304, 1, 128}, {384, 304, 1, 100}, {384, 304, 1, 255},
                      {384, 304, 1, 37},  {512, 384, 2, 200}, {512, 384, 2, 256},
                      {256, 192, 1, 128}, {256, 192, 1, 4},   {640, 256, 1, 5},
                      {640, 256, 1, 320}, {256, 101, 1, 128}, {512, 101, 1, 128}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.width << " x " << row.height << " at " << row.size);
    auto picture = screen_picture::Blank(row.width, row.height, row.rowsShown);
    const auto bytes = formula::PseudoRandomBytes(picture.Pixels.size() * 3,
                                                  static_cast<std::uint32_t>(row.size));
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
      picture.Pixels[i] = std::uint32_t{bytes[3 * i]} << 16 |
                          std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    const auto scaled = scaling::Scale(picture, row.size);
    ASSERT_EQ(scaled.Width, row.size);
    const int width = scaled.Width, height = scaled.Height;
    // On a line of W * w units a source pixel is w long, a target pixel W.
    const auto overlap = [](int source, int target, int count, int into) {
      return std::max(0, std::min((source + 1) * into, (target + 1) * count) -
                             std::max(source * into, target * count));
    };
    EXPECT_TRUE(check::SamePicture(
        ViewOf(scaled),
        {width, height, [&](int tx, int ty) {
           std::uint64_t sums[3] = {};
           // Every source pixel near the area; those outside weigh 0.
           for (int sy = std::max(0, ty * row.height / height - 1);
                sy < std::min(row.height, (ty + 1) * row.height / height + 2); ++sy)
             for (int sx = std::max(0, tx * row.width / width - 1);
                  sx < std::min(row.width, (tx + 1) * row.width / width + 2); ++sx) {
               const std::uint64_t weight =
                   static_cast<std::uint64_t>(overlap(sx, tx, row.width, width)) *
                   static_cast<std::uint64_t>(overlap(sy, ty, row.height, height));
               for (int c = 0; c < 3; ++c)
                 sums[c] += weight * (picture.At(sx, sy) >> (16 - 8 * c) & 0xFF);
             }
           const std::uint64_t area = static_cast<std::uint64_t>(row.width * row.height);
           std::uint32_t mean = 0;
           for (int c = 0; c < 3; ++c)
             mean |= static_cast<std::uint32_t>((sums[c] + area / 2) / area)
                     << (16 - 8 * c);
           return mean;
         }}));
  }
}

TEST(Thumbnail, InputAsAPath) {
  struct Row {
    std::string input;
    std::optional<std::string> path;
  };
  const Row rows[] = {
      {"/a/b.scr", "/a/b.scr"},
      {"relative.scr", "relative.scr"},
      {"file:///a/b.scr", "/a/b.scr"},
      {"file://localhost/x", "/x"},
      {"file:///a%20b.scr", "/a b.scr"},
      {"file:///%41%7e", "/A~"},
      {"file:///x%00y", std::nullopt},  // no NUL in a path
      {"file:///x%4", std::nullopt},    // an escape cut off
      {"file:///x%zz", std::nullopt},   // not hexadecimal
      {"file://elsewhere/x", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file://", std::nullopt},
      {"http://example.org/x.scr", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(thumbnail::PathOf(row.input), row.path) << row.input;
}

}  // namespace
