// The picture a line of text must give: drawn here, independently of the
// viewer, with the same text stack (Pango on a Cairo raster).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/x_session.h"

namespace e2e {

// The 256 x 192 picture area holding Text as the viewer draws its message
// lines: the default face ("Sans") at 12 pixels, grey antialiasing, black on a
// white band the size of the text whose top-left corner is at (25, 70), and
// black everywhere else.
Picture ExpectedTextPicture(const std::string& Text);

// How much ink each pixel of Text gets, 0 ... 255, as the toolkit draws a
// label in the default face at PixelSize pixels with the desktop's default
// font options: a width x height grid over the text's logical box with a
// margin around it, so that the box's top-left corner is (margin, margin).
struct TextCoverage {
  int width = 0, height = 0, margin = 0;
  std::vector<std::uint8_t> alpha;
  int At(int x, int y) const { return alpha[static_cast<std::size_t>(y * width + x)]; }
};
TextCoverage CoverageOfText(const std::string& Text, int PixelSize);

}  // namespace e2e
