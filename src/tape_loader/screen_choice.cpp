#include "screen_choice.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tape_loader {
namespace {

// A screen counts when this many distinct bytes of it were written in one
// burst: a whole bitmap's worth.
constexpr std::size_t kMostOfAScreen = kBitmapBytes;
constexpr std::size_t kAttributeCells = screen::kAttributeBytes;

// More than a tenth of a screen's bytes, a half, or a sixty-fourth.
bool MoreThanATenth(std::size_t Bytes) { return Bytes * 10 > kScreenBytes; }
bool MoreThanAHalf(std::size_t Bytes) { return Bytes * 2 > kScreenBytes; }
bool MoreThanASixtyFourth(std::size_t Bytes) { return Bytes * 64 > kScreenBytes; }
// How long a screen that changes by no more than a sixty-fourth must stay
// so to count, however it was drawn: longer than a countdown's second, and
// a loader reading the screen edge by edge changes more in that time (the
// ROM's speed writes 170 bytes a second; a sixty-fourth is 108).
constexpr TTime kSettling = 2 * 3500000;
// The rows of cells of the screen above a BASIC loader's lower screen.
constexpr std::size_t kUpperCells = 22 * 32;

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

// A cell's eight pixel bytes, the top one highest.
std::uint64_t PixelsOf(std::span<const std::uint8_t, kScreenBytes> Screen,
                       std::size_t Cell) {
  std::uint64_t pixels = 0;
  for (std::size_t y = Cell / 32 * 8; y < Cell / 32 * 8 + 8; ++y)
    pixels = pixels << 8 | Screen[BitmapRowOffset(y) + Cell % 32];
  return pixels;
}

// The colour a cell shows alone (bright black is black), or -1 for a cell
// that shows two.
int PlainColour(std::span<const std::uint8_t, kScreenBytes> Screen, std::size_t Cell) {
  const std::uint8_t attribute = Screen[kBitmapBytes + Cell];
  int ink = static_cast<int>(screen::InkEntry(attribute)),
      paper = static_cast<int>(screen::PaperEntry(attribute));
  ink = ink == 8 ? 0 : ink;
  paper = paper == 8 ? 0 : paper;
  const std::uint64_t pixels = PixelsOf(Screen, Cell);
  if (pixels == 0 || ink == paper) return paper;
  if (pixels == ~std::uint64_t{0}) return ink;
  return -1;
}

// Whether all but fewer than one in sixteen of the first Cells cells show
// one and the same colour and nothing else, or a character of the ROM's.
bool PlainButAFew(std::span<const std::uint8_t, kScreenBytes> Screen, std::size_t Cells,
                  const TRomCharacters& Characters) {
  std::array<std::size_t, 16> plain{};
  std::size_t text = 0;
  for (std::size_t cell = 0; cell < Cells; ++cell) {
    if (const int colour = PlainColour(Screen, cell); colour >= 0)
      ++plain[static_cast<std::size_t>(colour)];
    else
      text += Characters.Has(PixelsOf(Screen, cell));
  }
  const std::size_t commonest = *std::max_element(plain.begin(), plain.end());
  return (Cells - commonest - text) * 16 < Cells;
}

// Whether two screens differ only in their two lowest rows of cells, where
// the ROM prints its reports and a loader's name.
bool DifferOnlyInTheLowerScreen(std::span<const std::uint8_t, kScreenBytes> A,
                                std::span<const std::uint8_t, kScreenBytes> B) {
  for (std::size_t y = 0; y < 176; ++y)
    for (std::size_t x = 0; x < 32; ++x)
      if (A[BitmapRowOffset(y) + x] != B[BitmapRowOffset(y) + x]) return false;
  return std::equal(A.begin() + kBitmapBytes, A.begin() + kBitmapBytes + kUpperCells,
                    B.begin() + kBitmapBytes);
}

}  // namespace

TRomCharacters::TRomCharacters(std::span<const std::uint8_t> Font) {
  for (std::size_t at = 0; at + 8 <= Font.size(); at += 8) {
    std::uint64_t glyph = 0;
    for (std::size_t line = 0; line < 8; ++line) glyph = glyph << 8 | Font[at + line];
    if (glyph == 0) continue;  // the space is a plain cell
    glyphs_.push_back(glyph);
    glyphs_.push_back(~glyph);
  }
  std::sort(glyphs_.begin(), glyphs_.end());
}

bool TRomCharacters::Has(std::uint64_t Pixels) const {
  return std::binary_search(glyphs_.begin(), glyphs_.end(), Pixels);
}

bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen,
              const TRomCharacters& Characters) {
  return PlainButAFew(Screen, kAttributeCells, Characters) ||
         PlainButAFew(Screen, kUpperCells, Characters);
}

bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen,
              std::span<const std::uint8_t> Font) {
  return IsBanner(Screen, TRomCharacters(Font));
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

TScreenChoice::TScreenChoice(std::span<const std::uint8_t, kScreenBytes> Start,
                             std::span<const std::uint8_t> Font)
    : characters_(Font) {
  std::copy(Start.begin(), Start.end(), start_.begin());
  last_ = settled_ = start_;
}

void TScreenChoice::CloseCurrent(TTime Now) {
  if (!current_) return;
  current_->For = Now - current_->Since;
  if (!longest_ || current_->For > longest_->For) longest_ = current_;
  current_.reset();
}

bool TScreenChoice::IsAPicture(std::span<const std::uint8_t, kScreenBytes> Shown) const {
  return !IsBanner(Shown, characters_) && MoreThanATenth(BytesDiffering(Shown, start_)) &&
         !IsNoise(Shown);
}

// Shown is the screen shown from Since, as it stands now.
void TScreenChoice::Show(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Since,
                         TTime Now, bool PixelsOnly) {
  CloseCurrent(Now);
  current_ = TShown{};
  std::copy(Shown.begin(), Shown.end(), current_->Screen.begin());
  current_->Since = Since;
  current_->PixelsOnly = PixelsOnly;
  std::copy(Shown.begin(), Shown.end(), last_.begin());
  lastSince_ = Now;
}

// Whether Shown still shows the current screen: it differs from it by at
// most a tenth, or it changed by at most a tenth since the last frame and
// differs by at most a half.
bool TScreenChoice::StillShowing(
    std::span<const std::uint8_t, kScreenBytes> Shown) const {
  const std::size_t fromCurrent = BytesDiffering(Shown, current_->Screen);
  if (!MoreThanATenth(fromCurrent)) return true;
  return !MoreThanAHalf(fromCurrent) && !MoreThanATenth(BytesDiffering(Shown, last_));
}

void TScreenChoice::EndOfBurst(std::span<const std::uint8_t, kScreenBytes> Shown,
                               TTime Now) {
  if (resetting_) return;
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
    current_->LongestStood = 0;
    return;
  }
  // The same picture drawn again goes on being shown.
  if (current_ && !MoreThanATenth(BytesDiffering(Shown, current_->Screen))) return;
  Show(Shown, Now, Now, pixelsOnly);
}

// Of the screens the current one showed, the one that stood unchanged
// longest is the one it gives: a countdown's digit, the figures where they
// stood longest; but not for what the ROM printed below it (a report
// after the picture loaded), which is the ROM's, not the picture's.
void TScreenChoice::Stood(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  if (!std::equal(Shown.begin(), Shown.end(), last_.begin())) {
    std::copy(Shown.begin(), Shown.end(), last_.begin());
    lastSince_ = Now;
    return;
  }
  if (!current_ || current_->PixelsOnly || Now - lastSince_ <= current_->LongestStood)
    return;
  current_->LongestStood = Now - lastSince_;
  if (!DifferOnlyInTheLowerScreen(Shown, current_->Screen))
    std::copy(Shown.begin(), Shown.end(), current_->Screen.begin());
}

// A picture that changed by no more than a sixty-fourth for two seconds
// counts from when it settled, though no one burst drew most of it: a logo
// band drawn on a cleared screen, a picture that a countdown rewrites.
void TScreenChoice::Settle(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  // A screen that code is still drawing (bytes it had not written yet) has
  // not settled, though the bytes be those it held.
  if (wroteLately_ || MoreThanASixtyFourth(BytesDiffering(Shown, settled_))) {
    std::copy(Shown.begin(), Shown.end(), settled_.begin());
    settledSince_ = Now;
    return;
  }
  if (current_ || Now - settledSince_ < kSettling) return;
  // A screen that stays is judged once, not every frame it stays.
  if (!judged_ || !std::equal(Shown.begin(), Shown.end(), judged_->begin())) {
    judged_.emplace();
    std::copy(Shown.begin(), Shown.end(), judged_->begin());
    judgedAPicture_ = IsAPicture(Shown);
  }
  if (judgedAPicture_) Show(Shown, settledSince_, Now, false);
}

void TScreenChoice::Reset(TTime Now) {
  CloseCurrent(Now);
  resetting_ = true;
}

void TScreenChoice::Ready(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  resetting_ = false;
  written_.fill(false);
  bitmapWritten_ = coloursWritten_ = 0;
  wroteLately_ = pixelsBefore_ = false;
  std::copy(Shown.begin(), Shown.end(), last_.begin());
  std::copy(Shown.begin(), Shown.end(), settled_.begin());
  lastSince_ = settledSince_ = Now;
}

void TScreenChoice::Frame(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now) {
  if (resetting_) return;
  // A picture being coloured is judged when its colours are in.
  const bool colouring = current_ && current_->PixelsOnly && ColouringPixels();
  if (current_ && !colouring && !StillShowing(Shown)) CloseCurrent(Now);
  Stood(Shown, Now);
  Settle(Shown, Now);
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
