// The thumbnailer's work on memory: which bytes are a screen, the picture
// they hold as RGB pixels, and that picture sized for a thumbnail. No file,
// no toolkit, no PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace thumbnail {

inline constexpr int kScreenWidth = 256, kScreenHeight = 192;

// Files of 6144 to 6976 bytes can be screens: a bitmap alone, a whole screen,
// or a screen followed by a 64-byte palette. Anything else (a Windows
// screensaver, which shares the .scr name) gets no thumbnail.
inline constexpr std::size_t kSmallestScreen = 6144, kLargestScreen = 6976;
bool CanBeAScreen(std::size_t FileSize);

// Pixels 0x00RRGGBB, rows top to bottom.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int X, int Y) const {
    return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(X)];
  }
};

// The 256 x 192 picture that the viewer shows for these bytes.
TPicture Decode(std::span<const std::uint8_t> Screen);

// The largest picture that fits Size x Size, scaled as pixel art: for Size of
// 256 or more, an enlargement by the whole factor Size / 256, each pixel a
// block of exactly its colour; below 256, an area-average reduction (each
// pixel the rounded mean of the source area it covers).
TPicture Scale(const TPicture& Screen, int Size);

// INPUT as a path: a path stays as it is; a file:// URI becomes its path,
// with %XX escapes decoded. Empty for any other URI or a malformed escape.
std::optional<std::string> PathOf(const std::string& Input);

}  // namespace thumbnail
