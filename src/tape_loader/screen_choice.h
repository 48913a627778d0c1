// Which of the screens that a loading tape shows is its loading screen: the
// one shown longest. A screen counts when one tape block, or one burst of
// code, wrote most of the screen's memory (or its colours, right after a
// burst that wrote only its pixels), the picture fills the screen and is
// not noise, and it differs from the screen the tape started on; it is
// shown until more than a tenth of its bytes change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "screen.h"
#include "tape_player.h"

namespace tape_loader {

using screen::kBitmapBytes;
using screen::kScreenBytes;
using TScreen = std::array<std::uint8_t, kScreenBytes>;

// Whether all but a few of a screen's cells show one and the same colour
// and nothing else, as a blank screen, a name printed on black or a prompt
// at its foot do: fewer than one cell in sixteen shows anything else.
bool IsBanner(std::span<const std::uint8_t, kScreenBytes> Screen);
// Whether a screen looks like noise: its rows of pixels are no more alike
// than rows far apart, as in random bytes, or code or packed data shown as
// a screen. In any picture, neighbouring rows are far more alike.
bool IsNoise(std::span<const std::uint8_t, kScreenBytes> Screen);
// How many bytes of two screens differ.
std::size_t BytesDiffering(std::span<const std::uint8_t, kScreenBytes> A,
                           std::span<const std::uint8_t, kScreenBytes> B);

class TScreenChoice {
 public:
  explicit TScreenChoice(std::span<const std::uint8_t, kScreenBytes> Start);

  // A byte of the screen's memory (0 to 6911) was written.
  void Wrote(std::size_t Offset) {
    if (!written_[Offset]) {
      written_[Offset] = true;
      ++(Offset < kBitmapBytes ? bitmapWritten_ : coloursWritten_);
    }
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
  };
  void CloseCurrent(TTime Now);
  bool IsAPicture(std::span<const std::uint8_t, kScreenBytes> Shown) const;
  // Whether the burst so far writes the colours of a picture whose pixels
  // the burst before it wrote.
  bool ColouringPixels() const {
    return pixelsBefore_ && bitmapWritten_ == 0 && coloursWritten_ > 0;
  }

  TScreen start_;
  std::array<bool, kScreenBytes> written_{};
  // Distinct bytes the burst wrote, of the pixels and of the colours.
  std::size_t bitmapWritten_ = 0, coloursWritten_ = 0;
  // Whether the last burst that wrote pixels wrote a whole bitmap and few
  // colours: a loader that puts the picture in, in two passes.
  bool pixelsBefore_ = false;
  bool wroteLately_ = false;
  std::optional<TShown> current_, longest_;
};

}  // namespace tape_loader
