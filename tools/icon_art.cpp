/*
 * Turns a point in the unit square, v growing downwards, into a colour, and samples that mapping
 * into pixels. Render and RenderFileType each hand a shade function to RenderShade, which calls it
 * for points spread over each pixel and averages the results. The file type's shade function calls
 * the program's with rescaled coordinates, so a change to ShadeAt shows in both icons.
 */
#include "icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace icon_art {
namespace {

struct Colour {
  double r, g, b, a;
};

constexpr Colour kTransparent{0, 0, 0, 0};
constexpr Colour kBezel{0.16, 0.16, 0.18, 1};
constexpr Colour kBezelRim{0.42, 0.42, 0.46, 1};
constexpr Colour kScreen{0, 0, 0, 1};
constexpr Colour kLetter{1, 1, 1, 1};
// Indexed by band number, so the order here runs from the upper-left stripe to the lower-right
// one.
constexpr std::array<Colour, 4> kStripes = {Colour{1, 0, 0, 1}, Colour{1, 1, 0, 1},
                                            Colour{0, 1, 0, 1}, Colour{0, 1, 1, 1}};

// A rounded square from lo to hi on both axes, corner radius r.
bool InRoundedSquare(double u, double v, double lo, double hi, double r) {
  // Clamping finds the nearest point of the square inset by r, and the point is inside if that
  // lies within r. This needs lo + r <= hi - r, as std::clamp is undefined for crossed bounds.
  if (u < lo || v < lo || u > hi || v > hi) return false;
  const double cu = std::clamp(u, lo + r, hi - r);
  const double cv = std::clamp(v, lo + r, hi - r);
  return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
}

// An 8 x 8 letter S in the style of the machine's own character set.
constexpr std::array<std::uint8_t, 8> kLetterS = {0x3C, 0x42, 0x40, 0x3C,
                                                  0x02, 0x42, 0x3C, 0x00};

bool InLetter(double u, double v) {
  constexpr double kLeft = 0.17, kTop = 0.17, kCell = 0.04;
  // A bare cast rounds towards zero and would put points just left of the letter into column 0;
  // floor makes them -1.
  const int column = static_cast<int>(std::floor((u - kLeft) / kCell));
  const int row = static_cast<int>(std::floor((v - kTop) / kCell));
  if (column < 0 || row < 0 || column > 7 || row > 7) return false;
  // Bit 7 is the leftmost column: u = 0.30 gives column 3, hence a shift by 4.
  return (kLetterS[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
}

Colour ShadeAt(double u, double v) {
  // The shapes are tested from the outside in, so each failed test leaves just the ring between
  // two outlines.
  if (!InRoundedSquare(u, v, 0.03, 0.97, 0.16)) return kTransparent;
  if (!InRoundedSquare(u, v, 0.06, 0.94, 0.13)) return kBezelRim;
  if (!InRoundedSquare(u, v, 0.12, 0.88, 0.05)) return kBezel;
  if (InLetter(u, v)) return kLetter;
  // Stripes run from lower left to upper right, where u + v is constant.
  const double band = (u + v - 1.22) / 0.1;
  if (band >= 0 && band < 4) return kStripes[static_cast<std::size_t>(band)];
  return kScreen;
}

constexpr Colour kSheet{0.97, 0.97, 0.95, 1};
constexpr Colour kSheetEdge{0.55, 0.55, 0.58, 1};
constexpr Colour kFold{0.82, 0.82, 0.80, 1};

// The sheet spans u 0.14 ... 0.86 and v 0.04 ... 0.96, its top-right corner
// folded down; the screen sits on it, scaled into its middle.
Colour FileTypeShadeAt(double u, double v) {
  constexpr double kLeft = 0.14, kRight = 0.86, kTop = 0.04, kBottom = 0.96,
                   kFoldSize = 0.2;
  constexpr double kEdge = 0.025;
  if (u < kLeft || u > kRight || v < kTop || v > kBottom) return kTransparent;
  // The cut runs from (0.66, 0.04) to (0.86, 0.24); u = 0.80, v = 0.10 gives 0.08 and is cut away.
  const double pastFold = (u - (kRight - kFoldSize)) - (v - kTop);  // > 0: cut away
  if (pastFold > 0) return kTransparent;
  if (u > kRight - kFoldSize && v < kTop + kFoldSize)
    return pastFold > -kEdge ? kSheetEdge : kFold;
  if (u < kLeft + kEdge || u > kRight - kEdge || v < kTop + kEdge ||
      v > kBottom - kEdge || pastFold > -kEdge)
    return kSheetEdge;
  // The program's screen, in the sheet's lower part.
  constexpr double kScreenLeft = 0.2, kScreenTop = 0.34, kScreenSize = 0.6;
  const Colour screen =
      ShadeAt((u - kScreenLeft) / kScreenSize, (v - kScreenTop) / kScreenSize);
  // Alpha, not colour, tells the black screen from the transparent surroundings, where the sheet
  // shows through.
  return screen.a > 0 ? screen : kSheet;
}

using Shade = Colour (*)(double u, double v);

std::vector<std::uint8_t> RenderShade(int size, Shade shadeAt) {
  constexpr int kSamples = 4;  // 4 x 4 samples a pixel smooth the edges
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Colour c = shadeAt((x + (sx + 0.5) / kSamples) / size,
                                   (y + (sy + 0.5) / kSamples) / size);
          // Weighting by alpha keeps transparent samples from darkening edges: 8 opaque red
          // samples of 16 give red 255 with alpha 128.
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      const auto at = static_cast<std::size_t>((y * size + x) * 4);
      const double alpha = sum.a / (kSamples * kSamples);
      const auto channel = [&](double premultiplied) {
        // A pixel with no coverage would otherwise divide zero by zero.
        const double straight = sum.a > 0 ? premultiplied / sum.a : 0;
        return static_cast<std::uint8_t>(
            std::lround(std::clamp(straight, 0.0, 1.0) * 255));
      };
      rgba[at + 0] = channel(sum.r);
      rgba[at + 1] = channel(sum.g);
      rgba[at + 2] = channel(sum.b);
      rgba[at + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  return rgba;
}

}  // namespace

std::vector<std::uint8_t> Render(int size) { return RenderShade(size, ShadeAt); }

std::vector<std::uint8_t> RenderFileType(int size) {
  return RenderShade(size, FileTypeShadeAt);
}

}  // namespace icon_art
