// The screen-file format written out pixel by pixel, straight from its
// placement rule, so that tests do not share the decoder's walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formula {

inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr std::size_t kBitmapBytes = 6144;
inline constexpr std::size_t kScreenBytes = 6912;

// 0x00RRGGBB for each of the 16 colours, written independently of the decoder.
inline constexpr std::array<std::uint32_t, 16> kPaletteRGB = {
    0x000000, 0x0000D7, 0xD70000, 0xD700EE, 0x00D700, 0x00D7D7, 0xD7D700, 0xD7D7D7,
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};

// Offset of the bitmap byte that holds pixel (x, y).
constexpr std::size_t BitmapOffset(int x, int y) {
  const int third = y / 64, row = (y / 8) % 8, line = y % 8, column = x / 8;
  return static_cast<std::size_t>(third * 2048 + line * 256 + row * 32 + column);
}

// Offset of the attribute byte of the cell that holds pixel (x, y).
constexpr std::size_t AttributeOffset(int x, int y) {
  return kBitmapBytes + static_cast<std::size_t>((y / 8) * 32 + x / 8);
}

constexpr std::uint32_t Ink(std::uint8_t attribute) {
  return kPaletteRGB[(attribute & 0x40 ? 8 : 0) + (attribute & 7)];
}
constexpr std::uint32_t Paper(std::uint8_t attribute) {
  return kPaletteRGB[(attribute & 0x40 ? 8 : 0) + ((attribute >> 3) & 7)];
}

// The colour of pixel (x, y) of a file, or nothing when the file stops before
// that pixel's bitmap byte. A missing attribute byte counts as 0.
inline std::optional<std::uint32_t> PixelRGB(std::span<const std::uint8_t> file, int x,
                                             int y) {
  const std::size_t offset = BitmapOffset(x, y);
  if (offset >= file.size()) return std::nullopt;
  const std::size_t attributeAt = AttributeOffset(x, y);
  const std::uint8_t attribute = attributeAt < file.size() ? file[attributeAt] : 0;
  const bool set = (file[offset] >> (7 - x % 8)) & 1;
  return set ? Ink(attribute) : Paper(attribute);
}

// Bytes from a fixed linear congruential sequence: the same on every run.
inline std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count,
                                                   std::uint32_t start) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = start;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace formula
