// The screen-file format written out pixel by pixel, straight from its
// placement rule, so that tests do not share the decoder's walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The other layouts a file's length gives, written out pixel by pixel too.
// Sizes of each: the bitmap and hi-colour attributes, hi-res's two bitmaps
// and colour byte, and the 64 ULAplus registers at the end of the file.
inline constexpr std::size_t kPaletteBytes = 64;
inline constexpr std::size_t kHiColourBytes = 12288;
inline constexpr std::size_t kHiResBytes = 12289;

// The layout table by a screen's length: the picture's width, 256 for the
// plain range (6144 to 6976) and hi-colour (12288, 12352), 512 for hi-res
// (12289, 12353); 0 for a length that is no layout's.
constexpr int LayoutWidth(std::size_t size) {
  if (size >= kBitmapBytes && size <= kScreenBytes + kPaletteBytes) return kWidth;
  if (size == kHiColourBytes || size == kHiColourBytes + kPaletteBytes) return kWidth;
  if (size == kHiResBytes || size == kHiResBytes + kPaletteBytes) return 2 * kWidth;
  return 0;
}

// ULAplus register GGGRRRBB: three bits a level, looked up here rather than
// computed; blue's two bits stand for the levels 0, 3, 5 and 7.
inline constexpr std::array<std::uint32_t, 8> kLevels = {0,   36,  73,  109,
                                                         146, 182, 219, 255};
inline constexpr std::array<int, 4> kBlueLevels = {0, 3, 5, 7};
constexpr std::uint32_t UlaPlusRGB(std::uint8_t reg) {
  return kLevels[(reg >> 2) & 7] << 16 | kLevels[reg >> 5] << 8 |
         kLevels[static_cast<std::size_t>(kBlueLevels[reg & 3])];
}

// Ink or paper of an attribute through a palette: FLASH and BRIGHT name one
// of four groups of 16 registers, inks first.
constexpr std::uint32_t UlaPlusInk(std::span<const std::uint8_t> palette,
                                   std::uint8_t attribute) {
  const int group = (attribute & 0x80 ? 2 : 0) + (attribute & 0x40 ? 1 : 0);
  return UlaPlusRGB(palette[static_cast<std::size_t>(16 * group + (attribute & 7))]);
}
constexpr std::uint32_t UlaPlusPaper(std::span<const std::uint8_t> palette,
                                     std::uint8_t attribute) {
  const int group = (attribute & 0x80 ? 2 : 0) + (attribute & 0x40 ? 1 : 0);
  return UlaPlusRGB(
      palette[static_cast<std::size_t>(16 * group + 8 + ((attribute >> 3) & 7))]);
}

// A screen's picture in the layout its length gives (after any +3DOS
// header): width, height and each pixel's colour.
struct LayoutPicture {
  int width = kWidth, height = kHeight;
  std::function<std::uint32_t(int x, int y)> pixel;
};

// Hi-res pixel (x, y) of 512 x 384: line y / 2 of 192, byte x / 8 of its 64,
// which alternate between screen 1 and screen 2.
inline bool HiResBit(std::span<const std::uint8_t> file, int x, int y) {
  const int line = y / 2, byteInLine = x / 8;
  const std::size_t screenStart = byteInLine % 2 ? kBitmapBytes : 0;
  const std::uint8_t bits = file[screenStart + BitmapOffset((byteInLine / 2) * 8, line)];
  return (bits >> (7 - x % 8)) & 1;
}

inline LayoutPicture PictureOfLayout(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  const bool palette = size == kScreenBytes + kPaletteBytes ||
                       size == kHiColourBytes + kPaletteBytes ||
                       size == kHiResBytes + kPaletteBytes;
  const auto registers = palette ? file.subspan(size - kPaletteBytes) : file.first(0);
  const auto bit = [file](std::size_t offset, int x) {
    return ((file[offset] >> (7 - x % 8)) & 1) != 0;
  };
  if (size == kHiResBytes || size == kHiResBytes + kPaletteBytes) {
    const int k = (file[kHiColourBytes] >> 3) & 7;
    const std::uint32_t ink =
        palette ? UlaPlusRGB(registers[static_cast<std::size_t>(24 + k)])
                : kPaletteRGB[static_cast<std::size_t>(8 + k)];
    const std::uint32_t paper =
        palette ? UlaPlusRGB(registers[static_cast<std::size_t>(31 - k)])
                : kPaletteRGB[static_cast<std::size_t>(15 - k)];
    return {2 * kWidth, 2 * kHeight, [file, ink, paper](int x, int y) {
              return HiResBit(file, x, y) ? ink : paper;
            }};
  }
  if (size == kHiColourBytes || size == kHiColourBytes + kPaletteBytes)
    return {kWidth, kHeight, [file, registers, palette, bit](int x, int y) {
              const std::size_t offset = BitmapOffset(x, y);
              const std::uint8_t attribute = file[kBitmapBytes + offset];
              if (!palette) return bit(offset, x) ? Ink(attribute) : Paper(attribute);
              return bit(offset, x) ? UlaPlusInk(registers, attribute)
                                    : UlaPlusPaper(registers, attribute);
            }};
  // A bitmap alone, outside the viewer: bright white ink on black paper.
  if (size == kBitmapBytes)
    return {kWidth, kHeight, [bit](int x, int y) {
              return bit(BitmapOffset(x, y), x) ? kPaletteRGB[15] : kPaletteRGB[0];
            }};
  if (palette)
    return {kWidth, kHeight, [file, registers, bit](int x, int y) {
              const std::uint8_t attribute = file[AttributeOffset(x, y)];
              return bit(BitmapOffset(x, y), x) ? UlaPlusInk(registers, attribute)
                                                : UlaPlusPaper(registers, attribute);
            }};
  return {kWidth, kHeight,
          [file](int x, int y) { return PixelRGB(file, x, y).value_or(0); }};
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
