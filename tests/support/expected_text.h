// The picture a line of text must give: drawn here, independently of the
// viewer, with the same text stack (Pango on a Cairo raster).
#pragma once

#include <string>

#include "support/x_session.h"

namespace e2e {

// The 256 x 192 picture area holding Text as the viewer draws its message
// lines: the default face ("Sans") at 12 pixels, grey antialiasing, black on a
// white band the size of the text whose top-left corner is at (25, 70), and
// black everywhere else.
Picture ExpectedTextPicture(const std::string& Text);

// Where the ink of Text lies, in the default face at PixelSize pixels, in a
// line of text whose logical box has its top-left corner at (0, 0).
struct TextBoxes {
  int inkX, inkY, inkWidth, inkHeight;
  int logicalWidth, logicalHeight;
};
TextBoxes MeasureText(const std::string& Text, int PixelSize);

}  // namespace e2e
