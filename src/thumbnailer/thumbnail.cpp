#include "thumbnail.h"

#include <algorithm>
#include <cstdint>

namespace thumbnail {
namespace {

using screen_picture::Blank;

TPicture Enlarge(const TPicture& Screen, int Factor) {
  TPicture large = Blank(Screen.Width * Factor, Screen.Height * Factor);
  for (int y = 0; y < large.Height; ++y)
    for (int x = 0; x < large.Width; ++x)
      large.Pixels[static_cast<std::size_t>(y * large.Width + x)] =
          Screen.At(x / Factor, y / Factor);
  return large;
}

// How much of source cell `source` (in a row of Count cells) lies under
// target cell `target` (in a row of Into cells), in units of 1 / Into of a
// source cell: both rows are laid on a line of Count * Into units.
int Overlap(int source, int target, int Count, int Into) {
  const int from = std::max(source * Into, target * Count);
  const int to = std::min((source + 1) * Into, (target + 1) * Count);
  return std::max(0, to - from);
}

// The rounded area mean of each channel for target pixel (tx, ty), packed
// as 0x00RRGGBB.
std::uint32_t MeanOfArea(const TPicture& Screen, int tx, int ty, int Width, int Height) {
  // Each target pixel covers Screen.Width x Screen.Height units of area.
  const std::int64_t area = std::int64_t{Screen.Width} * Screen.Height;
  std::int64_t sums[3] = {};
  const int firstX = tx * Screen.Width / Width,
            lastX = ((tx + 1) * Screen.Width - 1) / Width;
  const int firstY = ty * Screen.Height / Height,
            lastY = ((ty + 1) * Screen.Height - 1) / Height;
  for (int sy = firstY; sy <= lastY; ++sy)
    for (int sx = firstX; sx <= lastX; ++sx) {
      const std::int64_t weight = std::int64_t{Overlap(sx, tx, Screen.Width, Width)} *
                                  Overlap(sy, ty, Screen.Height, Height);
      const std::uint32_t rgb = Screen.At(sx, sy);
      for (int channel = 0; channel < 3; ++channel)
        sums[channel] += weight * ((rgb >> (16 - 8 * channel)) & 0xFF);
    }
  std::uint32_t mean = 0;
  for (int channel = 0; channel < 3; ++channel)
    mean |= static_cast<std::uint32_t>((sums[channel] + area / 2) / area)
            << (16 - 8 * channel);
  return mean;
}

TPicture Reduce(const TPicture& Screen, int Width, int Height) {
  TPicture small = Blank(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      small.Pixels[static_cast<std::size_t>(y * Width + x)] =
          MeanOfArea(Screen, x, y, Width, Height);
  return small;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TPicture Scale(const TPicture& Screen, int Size) {
  if (Size >= Screen.Width) return Enlarge(Screen, Size / Screen.Width);
  // Keep the 4:3 shape, rounded to whole pixels, never empty.
  const int height =
      std::max(1, (Size * Screen.Height + Screen.Width / 2) / Screen.Width);
  return Reduce(Screen, Size, height);
}

std::optional<std::string> PathOf(const std::string& Input) {
  constexpr std::string_view kScheme = "file://";
  if (Input.find("://") == std::string::npos) return Input;
  if (Input.rfind(kScheme, 0) != 0) return std::nullopt;
  std::string rest = Input.substr(kScheme.size());
  if (rest.rfind("localhost/", 0) == 0)
    rest.erase(0, std::string_view("localhost").size());
  if (rest.empty() || rest.front() != '/') return std::nullopt;  // another host
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace thumbnail
