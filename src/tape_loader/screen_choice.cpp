#include "screen_choice.h"

#include <algorithm>
#include <bit>

namespace tape_loader {
namespace {

// A screen counts when this many distinct bytes of it were written in one
// burst: a whole bitmap's worth.
constexpr std::size_t kMostOfAScreen = kBitmapBytes;
constexpr std::size_t kAttributeCells = screen::kAttributeBytes;

// More than a tenth of a screen's bytes.
bool MoreThanATenth(std::size_t Bytes) { return Bytes * 10 > kScreenBytes; }

using screen::BitmapRowOffset;

std::uint64_t BitsDiffering(std::span<const std::uint8_t, kScreenBytes> Screen,
                            std::size_t RowA, std::size_t RowB) {
  std::uint64_t bits = 0;
  for (std::size_t x = 0; x < 32; ++x)
    bits += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(
        Screen[BitmapRowOffset(RowA) + x] ^ Screen[BitmapRowOffset(RowB) + x])));
  return bits;
}

// Whether neighbours differ about as often as strangers do: within a tenth.
// With nothing differing at all there is nothing to judge by.
bool Structureless(std::uint64_t Neighbours, std::uint64_t NeighbourPairs,
                   std::uint64_t Strangers, std::uint64_t StrangerPairs) {
  if (Strangers == 0) return false;
  const std::uint64_t neighbours =
      Neighbours * StrangerPairs;  // both rates over one base
  const std::uint64_t strangers = Strangers * NeighbourPairs;
  return neighbours * 10 >= strangers * 9 && neighbours * 10 <= strangers * 11;
}

}  // namespace

bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen) {
  // Cells of one colour only, by colour (bright black is black).
  std::array<std::size_t, 16> plain{};
  for (std::size_t cell = 0; cell < kAttributeCells; ++cell) {
    const std::uint8_t attribute = Screen[kBitmapBytes + cell];
    const int bright = attribute & 0x40 ? 8 : 0;
    int ink = (attribute & 7) | bright, paper = (attribute >> 3 & 7) | bright;
    ink = ink == 8 ? 0 : ink;
    paper = paper == 8 ? 0 : paper;
    bool hasInk = false, hasPaper = false;
    const std::size_t row = cell / 32 * 8, column = cell % 32;
    for (std::size_t y = row; y < row + 8; ++y) {
      const std::uint8_t pixels = Screen[BitmapRowOffset(y) + column];
      hasInk = hasInk || pixels != 0;
      hasPaper = hasPaper || pixels != 0xFF;
    }
    if (!hasInk || ink == paper)
      ++plain[static_cast<std::size_t>(paper)];
    else if (!hasPaper)
      ++plain[static_cast<std::size_t>(ink)];
  }
  const std::size_t commonest = *std::max_element(plain.begin(), plain.end());
  return (kAttributeCells - commonest) * 16 < kAttributeCells;
}

bool IsNoise(std::span<const std::uint8_t, kScreenBytes> Screen) {
  // Pixel rows against the next row, and against the row half a screen away.
  std::uint64_t neighbours = 0, strangers = 0;
  for (std::size_t y = 0; y + 1 < 192; ++y) neighbours += BitsDiffering(Screen, y, y + 1);
  for (std::size_t y = 0; y < 192; ++y)
    strangers += BitsDiffering(Screen, y, (y + 96) % 192);
  if (strangers != 0) return Structureless(neighbours, 191, strangers, 192);
  // No pixels to judge by: the colours, cell against the cell below and
  // the cell half a screen away.
  const auto attributes = Screen.subspan(kBitmapBytes);
  std::uint64_t cellNeighbours = 0, cellStrangers = 0;
  for (std::size_t i = 0; i + 32 < 768; ++i)
    cellNeighbours += attributes[i] != attributes[i + 32];
  for (std::size_t i = 0; i < 768; ++i)
    cellStrangers += attributes[i] != attributes[(i + 384) % 768];
  return Structureless(cellNeighbours, 736, cellStrangers, 768);
}

std::size_t BytesDiffering(std::span<const std::uint8_t, kScreenBytes> A,
                           std::span<const std::uint8_t, kScreenBytes> B) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kScreenBytes; ++i) differing += A[i] != B[i];
  return differing;
}

TScreenChoice::TScreenChoice(std::span<const std::uint8_t, kScreenBytes> Start) {
  std::copy(Start.begin(), Start.end(), start_.begin());
}

void TScreenChoice::CloseCurrent(TTime Now) {
  if (!current_) return;
  current_->For = Now - current_->Since;
  if (!longest_ || current_->For > longest_->For) longest_ = current_;
  current_.reset();
}

bool TScreenChoice::IsAPicture(std::span<const std::uint8_t, kScreenBytes> Shown) const {
  return !IsBanner(Shown) && MoreThanATenth(BytesDiffering(Shown, start_)) &&
         !IsNoise(Shown);
}

void TScreenChoice::EndOfBurst(std::span<const std::uint8_t, kScreenBytes> Shown,
                               TTime Now) {
  const bool whole = bitmapWritten_ + coloursWritten_ >= kMostOfAScreen;
  // The colours of a picture whose pixels came before, most of them.
  const bool colours = ColouringPixels() && coloursWritten_ * 2 >= kAttributeCells;
  const bool pixelsOnly = whole && coloursWritten_ * 2 < kAttributeCells;
  if (bitmapWritten_ > 0 || colours) pixelsBefore_ = pixelsOnly;
  const bool counts = (whole || colours) && IsAPicture(Shown);
  written_.fill(false);
  bitmapWritten_ = coloursWritten_ = 0;
  wroteLately_ = false;
  if (!counts) return;
  // The colours of the picture being shown complete it.
  if (colours && current_ && current_->PixelsOnly) {
    std::copy(Shown.begin(), Shown.end(), current_->Screen.begin());
    current_->PixelsOnly = false;
    return;
  }
  // The same picture drawn again goes on being shown.
  if (current_ && !MoreThanATenth(BytesDiffering(Shown, current_->Screen))) return;
  CloseCurrent(Now);
  current_ = TShown{};
  std::copy(Shown.begin(), Shown.end(), current_->Screen.begin());
  current_->Since = Now;
  current_->PixelsOnly = pixelsOnly;
}

void TScreenChoice::Frame(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  // A picture being coloured is judged when its colours are in.
  const bool colouring = current_ && current_->PixelsOnly && ColouringPixels();
  if (current_ && !colouring && MoreThanATenth(BytesDiffering(Shown, current_->Screen)))
    CloseCurrent(Now);
  if (!wroteLately_) EndOfBurst(Shown, Now);
  wroteLately_ = false;
}

std::optional<TScreen> TScreenChoice::Chosen(
    std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  EndOfBurst(Shown, Now);
  CloseCurrent(Now);
  if (!longest_) return std::nullopt;
  return longest_->Screen;
}

}  // namespace tape_loader
