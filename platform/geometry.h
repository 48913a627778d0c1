// Window placement rules that need no toolkit.
#pragma once

#include <algorithm>

struct TPoint {
  int X, Y;
  bool operator==(const TPoint&) const = default;
};

// The stored position when a Width x Height window fits there on a screen of
// ScreenWidth x ScreenHeight; otherwise the nearest position where it lies
// wholly on the screen (its top-left corner, when it is larger than the screen).
constexpr TPoint FitOnScreen(TPoint Stored, int Width, int Height, int ScreenWidth,
                             int ScreenHeight) {
  const auto fit = [](int position, int size, int screen) {
    return std::max(0, std::min(position, screen - size));
  };
  return {fit(Stored.X, Width, ScreenWidth), fit(Stored.Y, Height, ScreenHeight)};
}
