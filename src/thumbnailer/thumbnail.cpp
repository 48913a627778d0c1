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

// One channel's rounded area mean for target pixel (tx, ty).
std::uint32_t MeanOfArea(const TPicture& Screen, int tx, int ty, int Width, int Height,
                         int Shift) {
  // Each target pixel covers Screen.Width x Screen.Height units of area.
  const std::int64_t area = std::int64_t{Screen.Width} * Screen.Height;
  std::int64_t sum = 0;
  const int firstX = tx * Screen.Width / Width,
            lastX = ((tx + 1) * Screen.Width - 1) / Width;
  const int firstY = ty * Screen.Height / Height,
            lastY = ((ty + 1) * Screen.Height - 1) / Height;
  for (int sy = firstY; sy <= lastY; ++sy)
    for (int sx = firstX; sx <= lastX; ++sx)
      sum += std::int64_t{Overlap(sx, tx, Screen.Width, Width)} *
             Overlap(sy, ty, Screen.Height, Height) *
             ((Screen.At(sx, sy) >> Shift) & 0xFF);
  return static_cast<std::uint32_t>((sum + area / 2) / area) << Shift;
}

TPicture Reduce(const TPicture& Screen, int Width, int Height) {
  TPicture small = Blank(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      small.Pixels[static_cast<std::size_t>(y * Width + x)] =
          MeanOfArea(Screen, x, y, Width, Height, 16) |
          MeanOfArea(Screen, x, y, Width, Height, 8) |
          MeanOfArea(Screen, x, y, Width, Height, 0);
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
