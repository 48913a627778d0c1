// Typing the LOAD command on the Spectrum's keyboard matrix, a frame at a
// time, in the form the ROM's editor takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "roms.h"

namespace tape_loader {

// A key: its half-row of the keyboard (the address line that selects it)
// and its bit in that row.
struct TKey {
  int Row, Bit;
  bool operator==(const TKey&) const = default;
};
using TPress = std::vector<TKey>;  // keys pressed together

// LOAD "" (or LOAD "" CODE), then ENTER, as the editor takes it: spelt out
// letter by letter, or as Sinclair BASIC's keyword keys (J is LOAD in its K
// mode; CODE is I in its E mode, which both shifts together select).
std::vector<TPress> LoadCommand(TEditor Editor, bool Code);
// The 128K's menu opens on its first line, Tape Loader: ENTER picks it.
std::vector<TPress> MenuTapeLoader();

// Holds keys down on the matrix, one press after another, from a second
// after the ROM is ready: each held four frames and let go for eight, long
// enough for the ROM to take the same key again as a new press (it waits
// five frames).
class TTypist {
 public:
  static constexpr int kSettleFrames = 50, kHoldFrames = 4, kGapFrames = 8;
  using TRows = std::array<std::uint8_t, 8>;  // bits 0-4: a key let go is 1

  explicit TTypist(std::vector<TPress> Presses) : presses_(std::move(Presses)) {
    rows_.fill(0x1F);
  }
  // Another frame of the ROM's, ready for keys, begins.
  void NextFrame();
  const TRows& Rows() const { return rows_; }
  // Whether the last press (ENTER) is down.
  bool LastPressDown() const { return lastDown_; }
  bool Done() const { return done_; }

 private:
  std::vector<TPress> presses_;
  TRows rows_{};
  int frames_ = 0;
  bool lastDown_ = false, done_ = false;
};

}  // namespace tape_loader
