// A screen file's picture as plain RGB pixels in memory, from the decoding
// core: what the thumbnailer and the GdkPixbuf loader start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screen.h"

namespace screen_picture {

// Pixels 0x00RRGGBB, rows top to bottom. Each stored row is shown
// RowsShown times (hi-res screens show each line twice), so that a picture
// of Height rows keeps Height / RowsShown of them in memory.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  int RowsShown = 1;
  // The stored row that row Y of the picture shows.
  const std::uint32_t* Row(int Y) const {
    return Pixels.data() +
           static_cast<std::size_t>(Y / RowsShown) * static_cast<std::size_t>(Width);
  }
  std::uint32_t At(int X, int Y) const { return Row(Y)[X]; }
};

// A black picture of Width x Height, each stored row shown RowsShown times.
TPicture Blank(int Width, int Height, int RowsShown = 1);

// Row Y of the picture as 8-bit R, G, B bytes, into Rgb (3 * Width bytes).
void RowAsRgb(const TPicture& Picture, int Y, std::uint8_t* Rgb);

// The picture that a screen's bytes (a file's, after any +3DOS header) hold,
// in the layout their length gives (screen::LayoutOf). A plain screen, and
// bytes of any length that is no layout's, give the 256 x 192 picture that
// the viewer shows for them, but for a bitmap alone (6144 bytes), which is
// drawn bright white on black where the viewer draws black on black; the
// others follow their own colour rules.
TPicture Decode(std::span<const std::uint8_t> Screen);

// Colour Entry (0 to 15) of the viewer's sixteen, as 0x00RRGGBB.
std::uint32_t StandardColour(unsigned Entry);
// A 3-bit level as 8 bits, its bits repeated: 0, 36, 73, ... 219, 255.
std::uint32_t Level(unsigned Value);

// A ULAplus palette register, GGGRRRBB, as 0x00RRGGBB.
std::uint32_t UlaPlusColour(std::uint8_t Register);

}  // namespace screen_picture
