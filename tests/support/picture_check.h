// The one way the tests compare a picture: every pixel of it with what it
// must show, most often the picture that the placement rule gives for a
// screen file. Used for the decoder's surface, the loader's pixbufs, the
// thumbnailer's PNGs and the viewer's window alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>

#include "support/screen_formula.h"

namespace check {

// The colour, 0x00RRGGBB, of pixel (x, y) of a picture.
using PixelReader = std::function<std::uint32_t(int x, int y)>;

// A picture of width x height pixels, read through pixel.
struct PictureView {
  int width = 0, height = 0;
  PixelReader pixel;
};

// Passes when shown has the size of expected and every pixel of expected's
// colour. Fails for a picture of another size, an empty one among them;
// otherwise names how many pixels differ and the first, with both colours.
testing::AssertionResult SamePicture(const PictureView& shown,
                                     const PictureView& expected);

// The picture that the placement rule gives for the bytes of a screen file,
// each pixel a scale x scale block; missing where the file has no byte for a
// pixel.
PictureView ScreenPicture(std::span<const std::uint8_t> file, std::uint32_t missing = 0,
                          int scale = 1);

// The picture that a screen's bytes (a file's after any +3DOS header) give
// in the layout their length says, for the programs that read screens
// beside the viewer; each pixel a scale x scale block.
PictureView LayoutPicture(std::span<const std::uint8_t> screen, int scale = 1);

}  // namespace check
