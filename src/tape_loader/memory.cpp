#include "memory.h"

#include <algorithm>

namespace tape_loader {
namespace {

// The banks the ULA shares with the processor: the odd ones on the 128K;
// of the 48K's three, bank 5.
bool SharedBank(TModel Model, int Bank) {
  return Model == TModel::Spectrum128 ? Bank % 2 == 1 : Bank == 5;
}

}  // namespace

TMemory::TMemory(TModel Model, std::span<const TRomBytes* const> Roms) : model_(Model) {
  for (std::size_t i = 0; i < Roms.size() && i < roms_.size(); ++i) roms_[i] = *Roms[i];
  Map();
}

bool TMemory::Page(std::uint8_t Value) {
  if (model_ != TModel::Spectrum128 || locked_) return false;
  const int screenBefore = screenBank_;
  bankIn_[3] = Value & 7;
  screenBank_ = Value & 0x08 ? 7 : 5;
  rom_ = Value >> 4 & 1;
  locked_ = Value & 0x20;
  Map();
  return screenBank_ != screenBefore;
}

void TMemory::Map() {
  // A ROM is never written: its slot points at the ROM's copy here, which
  // Write passes by.
  slots_[0] = roms_[static_cast<std::size_t>(rom_)].data();
  contended_[0] = false;
  for (std::size_t slot = 1; slot < 4; ++slot) {
    slots_[slot] = banks_[static_cast<std::size_t>(bankIn_[slot])].data();
    contended_[slot] = SharedBank(model_, bankIn_[slot]);
  }
}

}  // namespace tape_loader
