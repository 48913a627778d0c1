// A screen file's picture as plain RGB pixels in memory, from the decoding
// core: what the thumbnailer and the GdkPixbuf loader start from. Also the
// rule both share for which files can be screens at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace screen_picture {

inline constexpr int kWidth = 256, kHeight = 192;

// Files of 6144 to 6976 bytes can be screens: a bitmap alone, a whole screen,
// or a screen followed by a 64-byte palette. Anything else (a Windows
// screensaver, which shares the .scr name) is not taken for one.
inline constexpr std::size_t kSmallestScreen = 6144, kLargestScreen = 6976;
constexpr bool CanBeAScreen(std::size_t FileSize) {
  return FileSize >= kSmallestScreen && FileSize <= kLargestScreen;
}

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

// The 256 x 192 picture that the viewer shows for these bytes.
TPicture Decode(std::span<const std::uint8_t> Screen);

}  // namespace screen_picture
