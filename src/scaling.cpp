#include "scaling.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scaling {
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

// A pixel's three channels apart in one 64-bit word, 21 bits each (blue
// lowest), so that one addition or multiplication works on all three at
// once: a channel's sums stay apart while they stay below 2^21, that is
// up to 8224 times 255.
constexpr std::uint64_t kLaneLimit = std::uint64_t{1} << 21;
constexpr std::uint64_t Lanes(std::uint32_t Rgb) {
  return (Rgb & 0xFF) | std::uint64_t{Rgb & 0xFF00} << 13 |
         std::uint64_t{Rgb & 0xFF0000} << 26;
}
constexpr std::uint64_t Lane(std::uint64_t Lanes, int Channel) {
  return Lanes >> (21 * (2 - Channel)) & (kLaneLimit - 1);
}

// The rounded means of Sums[0..2] (red, green, blue) over Count, packed as
// 0x00RRGGBB.
std::uint32_t MeanOf(const std::uint64_t* Sums, std::uint64_t Count) {
  std::uint32_t mean = 0;
  for (int channel = 0; channel < 3; ++channel)
    mean |= static_cast<std::uint32_t>((Sums[channel] + Count / 2) / Count)
            << (16 - 8 * channel);
  return mean;
}

// The source cells that lie under each target cell of a row, and how much
// of each: both rows are laid on a line of Count * Into units, a source
// cell Into units long, a target cell Count. Every cell's ends lie on
// multiples of the two lengths' greatest common divisor, and so every
// weight is a whole number of them: the weights are counted in those, which
// keeps the sums small (a border screen's 384 columns into 128: 1 each, not
// 128).
struct TCover {
  std::vector<int> First, Cells;       // per target cell
  std::vector<std::uint32_t> Weights;  // Cells[t] of them for each t, in order
  std::uint64_t Total = 0;             // the weights under one target cell
};

TCover CoverOf(int Count, int Into) {
  const int unit = std::gcd(Count, Into);
  TCover cover;
  cover.Total = static_cast<std::uint64_t>(Count / unit);
  for (int target = 0; target < Into; ++target) {
    const int first = target * Count / Into, last = ((target + 1) * Count - 1) / Into;
    cover.First.push_back(first);
    cover.Cells.push_back(last - first + 1);
    for (int source = first; source <= last; ++source) {
      const int from = std::max(source * Into, target * Count);
      const int to = std::min((source + 1) * Into, (target + 1) * Count);
      cover.Weights.push_back(static_cast<std::uint32_t>((to - from) / unit));
    }
  }
  return cover;
}

// The lanes' sum of each run of Factor pixels from Source on, into Sums,
// for the usual factors: their loops unrolled, and red and blue summed as
// they lie in the pixel, 16 bits apart, and green alone, so that a pixel is
// not taken apart; each sum is put in lanes once.
template <int Factor>
void SumRunsOf(const std::uint32_t* Source, std::vector<std::uint64_t>& Sums) {
  static_assert(Factor * 255 < 1 << 16, "red's and blue's sums run into each other");
  for (auto& sum : Sums) {
    std::uint32_t redBlue = 0, green = 0;
    for (int i = 0; i < Factor; ++i, ++Source) {
      redBlue += *Source & 0xFF00FF;
      green += *Source & 0xFF00;
    }
    sum = (redBlue & 0xFFFF) | std::uint64_t{green >> 8} << 21 |
          std::uint64_t{redBlue >> 16} << 42;
  }
}

// One source row's weighted sums under each target cell of the row, in
// lanes: each at most 255 times the cover's total weight. Where every
// target cell covers 2, 3 or 4 whole source cells, each weighs 1.
void SumAcross(const std::uint32_t* Source, const TCover& Across,
               std::vector<std::uint64_t>& Sums) {
  const bool whole = Across.Weights.size() == Sums.size() * Across.Total;
  if (whole && Across.Total == 2) return SumRunsOf<2>(Source, Sums);
  if (whole && Across.Total == 3) return SumRunsOf<3>(Source, Sums);
  if (whole && Across.Total == 4) return SumRunsOf<4>(Source, Sums);
  const std::uint32_t* weight = Across.Weights.data();
  for (std::size_t target = 0; target < Sums.size(); ++target) {
    const std::uint32_t* source = Source + Across.First[target];
    std::uint64_t sum = 0;
    for (int i = 0; i < Across.Cells[target]; ++i) sum += *weight++ * Lanes(source[i]);
    Sums[target] = sum;
  }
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
  const auto count = static_cast<std::uint64_t>(Factor * Factor);
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(width));
  std::uint32_t* pixel = Screen.Pixels.data();
  for (int ty = 0; ty < height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = ty * Factor; sy < (ty + 1) * Factor; ++sy) {
      const std::uint32_t* source = Screen.Row(sy);
      for (auto& sum : sums) {
        std::uint64_t lanes = 0;
        for (int i = 0; i < Factor; ++i) lanes += Lanes(*source++);
        sum += lanes;
      }
    }
    for (const std::uint64_t lanes : sums) {
      const std::uint64_t channels[3] = {Lane(lanes, 0), Lane(lanes, 1), Lane(lanes, 2)};
      *pixel++ = MeanOf(channels, count);
    }
  }
  Screen.Pixels.resize(static_cast<std::size_t>(width) *
                       static_cast<std::size_t>(height));
  Screen.Width = width;
  Screen.Height = height;
  Screen.RowsShown = 1;
  return Screen;
}

// Any other reduction: each target pixel the rounded mean of the source
// area it covers, each source pixel weighted by how much of it lies under
// it. The sums are made across each source row first, then down the rows
// under each target row, which is the same sum of the same products; a
// source row under two target rows is summed across once. Where a target
// pixel's whole sum fits the lanes (the sizes that thumbnails are asked at,
// mostly), the rows are added in lanes too, a multiplication and an
// addition for all three channels.
TPicture ReduceByAreas(const TPicture& Screen, int Width, int Height) {
  // A row's sums stay in their lanes up to 8224 pixels across; the widest
  // picture is 640.
  if (static_cast<std::uint64_t>(Screen.Width) * 255 >= kLaneLimit)
    throw std::length_error("a picture too wide to reduce");
  const TCover across = CoverOf(Screen.Width, Width),
               down = CoverOf(Screen.Height, Height);
  const std::uint64_t area = across.Total * down.Total;
  const bool inLanes = area * 255 < kLaneLimit;
  TPicture small = Blank(Width, Height);
  std::vector<std::uint64_t> rowSums(static_cast<std::size_t>(Width));
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(Width) * (inLanes ? 1 : 3));
  const std::uint32_t* summedRow = nullptr;
  const std::uint32_t* weight = down.Weights.data();
  std::uint32_t* mean = small.Pixels.data();
  for (int ty = 0; ty < Height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int i = 0; i < down.Cells[static_cast<std::size_t>(ty)]; ++i, ++weight) {
      const std::uint32_t* source =
          Screen.Row(down.First[static_cast<std::size_t>(ty)] + i);
      if (source != summedRow) SumAcross(source, across, rowSums);
      summedRow = source;
      auto sum = sums.begin();
      if (inLanes) {
        for (const std::uint64_t lanes : rowSums) *sum++ += *weight * lanes;
        continue;
      }
      for (const std::uint64_t lanes : rowSums)
        for (int channel = 0; channel < 3; ++channel)
          *sum++ += *weight * Lane(lanes, channel);
    }
    for (auto sum = sums.begin(); sum != sums.end(); sum += inLanes ? 1 : 3) {
      const std::uint64_t lanes[3] = {Lane(*sum, 0), Lane(*sum, 1), Lane(*sum, 2)};
      *mean++ = MeanOf(inLanes ? lanes : &*sum, area);
    }
  }
  return small;
}

TPicture Reduce(TPicture Screen, int Width, int Height) {
  const int factor = Screen.Width / Width;
  // In place only where each target row's memory ends before the next
  // target row's sources begin: a factor at least the rows' repeat.
  if (factor * Width == Screen.Width && factor * Height == Screen.Height &&
      factor >= Screen.RowsShown &&
      static_cast<std::uint64_t>(factor) * static_cast<std::uint64_t>(factor) * 255 <
          kLaneLimit)
    return ReduceByAWholeFactor(std::move(Screen), factor);
  return ReduceByAreas(Screen, Width, Height);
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

}  // namespace scaling
