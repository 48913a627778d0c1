#include "thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

// The same means where the picture shrinks by a whole factor both ways
// (256 to 128, hi-res 512 to 256): each target pixel covers Factor x Factor
// whole source pixels, every one of them weighted alike. The sums are the
// general rule's divided by that common weight, and so is the half that
// rounds them, so the means are the same; this is several times quicker.
// The means are written over the picture's own pixels, row by row: a target
// row lies before the source rows of the target rows after it, so no second
// picture is made. (Fresh memory is most of a thumbnailer's time: a hi-res
// screen's thumbnail at 256 would touch another 192 KiB of it.)
TPicture ReduceByAWholeFactor(TPicture Screen, int Factor) {
  const int width = Screen.Width / Factor, height = Screen.Height / Factor;
  const auto count = static_cast<std::uint32_t>(Factor * Factor);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
  std::uint32_t* pixel = Screen.Pixels.data();
  for (int ty = 0; ty < height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = ty * Factor; sy < (ty + 1) * Factor; ++sy) {
      const std::uint32_t* source = Screen.Row(sy);
      auto sum = sums.begin();
      for (int tx = 0; tx < width; ++tx, sum += 3)
        for (int i = 0; i < Factor; ++i, ++source) {
          sum[0] += *source >> 16 & 0xFF;
          sum[1] += *source >> 8 & 0xFF;
          sum[2] += *source & 0xFF;
        }
    }
    for (auto sum = sums.begin(); sum != sums.end(); sum += 3, ++pixel) {
      std::uint32_t mean = 0;
      for (int channel = 0; channel < 3; ++channel)
        mean |= (sum[channel] + count / 2) / count << (16 - 8 * channel);
      *pixel = mean;
    }
  }
  Screen.Pixels.resize(static_cast<std::size_t>(width) *
                       static_cast<std::size_t>(height));
  Screen.Width = width;
  Screen.Height = height;
  Screen.RowsShown = 1;
  return Screen;
}

TPicture Reduce(TPicture Screen, int Width, int Height) {
  const int factor = Screen.Width / Width;
  // In place only where each target row's memory ends before the next
  // target row's sources begin: a factor at least the rows' repeat.
  if (factor * Width == Screen.Width && factor * Height == Screen.Height &&
      factor >= Screen.RowsShown)
    return ReduceByAWholeFactor(std::move(Screen), factor);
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

TPicture Scale(TPicture Screen, int Size) {
  if (Size >= Screen.Width) {
    const int factor = Size / Screen.Width;
    // At its own size the picture is the thumbnail: moved out, not copied.
    if (factor == 1) return Screen;
    return Enlarge(Screen, factor);
  }
  // Keep the 4:3 shape, rounded to whole pixels, never empty.
  const int height =
      std::max(1, (Size * Screen.Height + Screen.Width / 2) / Screen.Width);
  return Reduce(std::move(Screen), Size, height);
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
