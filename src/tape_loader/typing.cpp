/*
 * Builds the key presses that type a LOAD command or pick the menu's first line, and plays them on
 * the keyboard matrix. NextFrame works out from its frame count alone which press is down.
 */
#include "typing.h"

namespace tape_loader {
namespace {

constexpr TKey kCapsShift{0, 0}, kSymbolShift{7, 1}, kEnter{6, 0}, kSpace{7, 0};
constexpr TKey kL{6, 1}, kO{5, 1}, kA{1, 0}, kD{1, 2}, kP{5, 0}, kC{0, 3}, kE{2, 2};
constexpr TKey kJ{6, 3}, kI{5, 2};

std::vector<TPress> Spelt(bool Code) {
  const TPress quote{kSymbolShift, kP};
  std::vector<TPress> keys{{kL}, {kO}, {kA}, {kD}, {kSpace}, quote, quote};
  if (Code) keys.insert(keys.end(), {{kSpace}, {kC}, {kO}, {kD}, {kE}});
  return keys;
}

std::vector<TPress> AsKeywords(bool Code) {
  const TPress quote{kSymbolShift, kP};
  std::vector<TPress> keys{{kJ}, quote, quote};
  if (Code) keys.insert(keys.end(), {{kCapsShift, kSymbolShift}, {kI}});
  return keys;
}

}  // namespace

std::vector<TPress> LoadCommand(TEditor Editor, bool Code) {
  auto keys = Editor == TEditor::Letters ? Spelt(Code) : AsKeywords(Code);
  keys.push_back({kEnter});
  return keys;
}

std::vector<TPress> MenuTapeLoader() { return {{kEnter}}; }

void TTypist::NextFrame() {
  if (done_) return;
  // The first 50 calls give a negative frame and leave all keys up. After that a press takes 12
  // frames: frame 26 is press 2, in its third held frame.
  const int frame = frames_++ - kSettleFrames;
  if (frame < 0) return;
  const auto press = static_cast<std::size_t>(frame / (kHoldFrames + kGapFrames));
  // Starting from all keys up lets go of the previous press.
  rows_.fill(0x1F);
  lastDown_ = false;
  if (press >= presses_.size()) {
    done_ = true;
    return;
  }
  if (frame % (kHoldFrames + kGapFrames) >= kHoldFrames) return;
  for (const TKey& key : presses_[press])
    rows_[static_cast<std::size_t>(key.Row)] &=
        static_cast<std::uint8_t>(~(1 << key.Bit));
  lastDown_ = press + 1 == presses_.size();
}

}  // namespace tape_loader
