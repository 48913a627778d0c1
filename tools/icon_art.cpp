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
constexpr std::array<Colour, 4> kStripes = {Colour{1, 0, 0, 1}, Colour{1, 1, 0, 1},
                                            Colour{0, 1, 0, 1}, Colour{0, 1, 1, 1}};

// A rounded square from lo to hi on both axes, corner radius r.
bool InRoundedSquare(double u, double v, double lo, double hi, double r) {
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
  const int column = static_cast<int>(std::floor((u - kLeft) / kCell));
  const int row = static_cast<int>(std::floor((v - kTop) / kCell));
  if (column < 0 || row < 0 || column > 7 || row > 7) return false;
  return (kLetterS[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
}

Colour ShadeAt(double u, double v) {
  if (!InRoundedSquare(u, v, 0.03, 0.97, 0.16)) return kTransparent;
  if (!InRoundedSquare(u, v, 0.06, 0.94, 0.13)) return kBezelRim;
  if (!InRoundedSquare(u, v, 0.12, 0.88, 0.05)) return kBezel;
  if (InLetter(u, v)) return kLetter;
  // Stripes run from lower left to upper right, where u + v is constant.
  const double band = (u + v - 1.22) / 0.1;
  if (band >= 0 && band < 4) return kStripes[static_cast<std::size_t>(band)];
  return kScreen;
}

}  // namespace

std::vector<std::uint8_t> Render(int size) {
  constexpr int kSamples = 4;  // 4 x 4 samples a pixel smooth the edges
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Colour c = ShadeAt((x + (sx + 0.5) / kSamples) / size,
                                   (y + (sy + 0.5) / kSamples) / size);
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      const auto at = static_cast<std::size_t>((y * size + x) * 4);
      const double alpha = sum.a / (kSamples * kSamples);
      const auto channel = [&](double premultiplied) {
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

}  // namespace icon_art
