// Which of the screens that a loading tape shows is its loading screen: the
// one shown longest. A screen counts when one tape block, or one burst of
// code, wrote most of the screen's memory (or its colours, right after a
// burst that wrote only its pixels), or when it stays almost unchanged for
// two seconds however it was drawn; and the picture fills the screen and
// is not noise, and it differs from the screen the tape started on. It is
// shown while it changes little: until more than a tenth of its bytes
// change at once, or half of them in all (figures that move over it, a
// countdown in a few cells, go on showing it). Of what it showed, the
// screen that stood unchanged longest is the one given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "screen.h"
#include "tape_player.h"

namespace tape_loader {

using screen::kBitmapBytes;
using screen::kScreenBytes;
using TScreen = std::array<std::uint8_t, kScreenBytes>;

// The characters of a ROM's font (8 bytes a character) as cells show them,
// each glyph and its inverse.
class TRomCharacters {
 public:
  explicit TRomCharacters(std::span<const std::uint8_t> Font);
  bool Has(std::uint64_t CellPixels) const;  // a cell's 8 bytes, the top one highest

 private:
  std::vector<std::uint64_t> glyphs_;  // sorted
};

// Whether all but a few of a screen's cells show one and the same colour
// and nothing else, as a blank screen, a name printed on black or a prompt
// at its foot do: fewer than one cell in sixteen shows anything else, of
// the whole screen or of all but its two lowest rows (where a BASIC
// loader leaves its lower screen, in a colour of its own). Cells that show
// a character of Font (the ROM's: 8 bytes a character) are text, which
// makes no picture: lines of text printed by the ROM on a plain screen, the
// 128's Tape Loader among them.
bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen,
              std::span<const std::uint8_t> Font = {});
bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen,
              const TRomCharacters& Characters);
// Whether a screen looks like noise: its rows of pixels are no more alike
// than rows far apart, as in random bytes, or code or packed data shown as
// a screen. In any picture, neighbouring rows are far more alike.
bool IsNoise(std::span<const std::uint8_t, kScreenBytes> Screen);
// How many bytes of two screens differ.
std::size_t BytesDiffering(std::span<const std::uint8_t, kScreenBytes> A,
                           std::span<const std::uint8_t, kScreenBytes> B);

class TScreenChoice {
 public:
  // Start: the screen the tape started on; Font: the ROM's characters.
  explicit TScreenChoice(std::span<const std::uint8_t, kScreenBytes> Start,
                         std::span<const std::uint8_t> Font = {});

  // A byte of the screen's memory (0 to 6911) was written. Only a byte
  // that the burst has not written yet keeps the burst going: code that
  // rewrites a few cells every frame (a countdown) does not.
  void Wrote(std::size_t Offset) {
    if (written_[Offset]) return;
    written_[Offset] = true;
    ++(Offset < kBitmapBytes ? bitmapWritten_ : coloursWritten_);
    wroteLately_ = true;
  }
  // The machine showed another screen (the 128K's memory port switched
  // between its two): every byte on screen changed at once.
  void ShowedAnother() {
    for (std::size_t offset = 0; offset < kScreenBytes; ++offset) Wrote(offset);
  }
  // A burst of writing ended (a tape block began, or a frame passed with
  // no write): what it drew may be a screen.
  void EndOfBurst(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now);
  // The machine was reset (its code jumped to the ROM's start): what the
  // ROM shows until it is ready again (its memory test's fills) is none of
  // the tape's; the screen shown until then is shown no longer.
  void Reset(TTime Now);
  // The ROM is ready again after a reset.
  void Ready(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now);
  bool Resetting() const { return resetting_; }
  // A frame ended with Shown on screen.
  void Frame(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now);
  // The screen shown longest up to Now, if any counted.
  std::optional<TScreen> Chosen(std::span<const std::uint8_t, kScreenBytes> Shown,
                                TTime Now);

 private:
  struct TShown {
    TScreen Screen{};
    TTime Since = 0, For = 0;
    bool PixelsOnly = false;  // drawn by a burst that wrote few of its colours
    TTime LongestStood = 0;   // how long Screen stood unchanged
  };
  void Show(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Since, TTime Now,
            bool PixelsOnly);
  void CloseCurrent(TTime Now);
  bool StillShowing(std::span<const std::uint8_t, kScreenBytes> Shown) const;
  void Stood(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now);
  void Settle(std::span<const std::uint8_t, kScreenBytes> Shown, TTime Now);
  bool IsAPicture(std::span<const std::uint8_t, kScreenBytes> Shown) const;
  // Whether the burst so far writes the colours of a picture whose pixels
  // the burst before it wrote.
  bool ColouringPixels() const {
    return pixelsBefore_ && bitmapWritten_ == 0 && coloursWritten_ > 0;
  }

  TScreen start_;
  TRomCharacters characters_;
  std::array<bool, kScreenBytes> written_{};
  // Distinct bytes the burst wrote, of the pixels and of the colours.
  std::size_t bitmapWritten_ = 0, coloursWritten_ = 0;
  // Whether the last burst that wrote pixels wrote a whole bitmap and few
  // colours: a loader that puts the picture in, in two passes.
  bool pixelsBefore_ = false;
  bool wroteLately_ = false;
  bool resetting_ = false;
  std::optional<TShown> current_, longest_;
  // The screen at the last frame, and since when it stood unchanged.
  TScreen last_{};
  TTime lastSince_ = 0;
  // The screen as it settled, and since when it changed little from it.
  TScreen settled_{};
  TTime settledSince_ = 0;
  // The last screen that stayed and was judged, and whether it was a picture.
  std::optional<TScreen> judged_;
  bool judgedAPicture_ = false;
};

}  // namespace tape_loader
