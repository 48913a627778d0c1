#include "ula.h"

namespace tape_loader::ula {
namespace {

// The ULA fetches a line's first pixel byte two T-states into its group of
// eight, which begins a T-state after the first held off: 14338 for the
// 48K's first line.
constexpr TTime kFirstFetchGroupAfterContention = 1;

std::size_t PixelByteOffset(TTime Line, TTime Column) {
  return screen::BitmapRowOffset(static_cast<std::size_t>(Line)) +
         static_cast<std::size_t>(Column);
}

std::size_t ColourOffset(TTime Line, TTime Column) {
  return screen::kBitmapBytes + static_cast<std::size_t>(Line / 8 * 32 + Column);
}

}  // namespace

std::uint8_t FloatingBus(TTime When,
                         std::span<const std::uint8_t, screen::kScreenBytes> Screen,
                         const TTimings& Timings) {
  const TTime firstGroup = Timings.FirstContended + kFirstFetchGroupAfterContention;
  const TTime inFrame = When % Timings.Frame;
  if (inFrame < firstGroup) return 0xFF;
  const TTime line = (inFrame - firstGroup) / Timings.Line;
  const TTime inLine = (inFrame - firstGroup) % Timings.Line;
  if (line >= kScreenLines || inLine >= kFetchingPerLine) return 0xFF;
  const TTime column = inLine / 8 * 2;
  switch (inLine % 8) {
    case 2:
      return Screen[PixelByteOffset(line, column)];
    case 3:
      return Screen[ColourOffset(line, column)];
    case 4:
      return Screen[PixelByteOffset(line, column + 1)];
    case 5:
      return Screen[ColourOffset(line, column + 1)];
    default:
      return 0xFF;
  }
}

}  // namespace tape_loader::ula
