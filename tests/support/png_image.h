// A PNG file read back by libpng, as 8-bit RGB, for the tests that look at
// the pictures our programs write and the renderings others made.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Pixel (x, y) as 0x00RRGGBB.
  std::uint32_t At(int x, int y) const {
    const auto at = 3 * static_cast<std::size_t>(y * width + x);
    return std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
  }
};

// The rest of a read that png began: the pixels as 8-bit RGB; empty when
// they cannot be read.
inline Image FinishRead(png_image& png) {
  Image image;
  png.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return {};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

// The PNG file at path; empty when it is no PNG.
inline Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  return FinishRead(png);
}

// The PNG in memory; empty when it is no PNG.
inline Image ReadPng(std::span<const std::uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  return FinishRead(png);
}
