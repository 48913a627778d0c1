// The application icon as the program carries it: square images of straight
// RGBA pixels, largest first.
#pragma once

#include <array>

struct TIconImage {
  int Size;                   // width and height in pixels
  const unsigned char* Rgba;  // Size * Size * 4 bytes
};

using TIconResource = std::array<TIconImage, 6>;

// Defined by the program (generated from its artwork); loaded by
// TApplication::Initialize.
extern const TIconResource MAINICON;
