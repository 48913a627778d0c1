// A screen file's picture as plain RGB pixels in memory, from the decoding
// core: what the thumbnailer and the GdkPixbuf loader start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screen.h"

namespace screen_picture {

// Pixels 0x00RRGGBB, rows top to bottom.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int X, int Y) const {
    return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(X)];
  }
};

TPicture Blank(int Width, int Height);

// Row Y of the picture as 8-bit R, G, B bytes, into Rgb (3 * Width bytes).
void RowAsRgb(const TPicture& Picture, int Y, std::uint8_t* Rgb);

// The picture that a screen's bytes (a file's, after any +3DOS header) hold,
// in the layout their length gives (screen::LayoutOf). A plain screen, and
// bytes of any length that is no layout's, give the 256 x 192 picture that
// the viewer shows for them; the others follow their own colour rules.
TPicture Decode(std::span<const std::uint8_t> Screen);

// A ULAplus palette register, GGGRRRBB, as 0x00RRGGBB.
std::uint32_t UlaPlusColour(std::uint8_t Register);

}  // namespace screen_picture
