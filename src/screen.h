// The facts of a ZX Spectrum screen that every program reading screens
// shares: the picture's size, the parts of the file, and which files can be
// screens at all. Each is written here once.
#pragma once

#include <cstddef>

namespace screen {

inline constexpr int kWidth = 256, kHeight = 192;  // pixels

inline constexpr std::size_t kBitmapBytes = 6144;    // one bit a pixel
inline constexpr std::size_t kAttributeBytes = 768;  // one byte an 8 x 8 colour cell
inline constexpr std::size_t kScreenBytes = kBitmapBytes + kAttributeBytes;  // 6912

// Files of 6144 to 6976 bytes can be screens: a bitmap alone, a whole screen,
// or a screen followed by a 64-byte palette. Anything else (a Windows
// screensaver, which shares the .scr name) is not taken for one.
inline constexpr std::size_t kPaletteBytes = 64;
inline constexpr std::size_t kSmallestScreen = kBitmapBytes;
inline constexpr std::size_t kLargestScreen = kScreenBytes + kPaletteBytes;
constexpr bool CanBeAScreen(std::size_t FileSize) {
  return FileSize >= kSmallestScreen && FileSize <= kLargestScreen;
}

}  // namespace screen
