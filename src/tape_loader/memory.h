// The Spectrum's memory as the processor sees it: four slots of 16 KiB,
// a ROM in the first and banks of RAM in the others. The 48K's are fixed:
// its ROM, then the banks the 128K calls 5, 2 and 0. The 128K pages them
// through port 0x7FFD: bits 0-2 the bank at 0xC000, bit 3 the screen the
// ULA shows (bank 5, or the shadow screen in bank 7), bit 4 the ROM (0:
// the 128 editor and menu, 1: 48 BASIC), bit 5 locks the port until the
// machine is reset. The ULA shares banks 5 and 7 on the 48K's and the
// 128K's board alike (and 1 and 3 on the 128K): those are held off.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "roms.h"
#include "screen.h"

namespace tape_loader {

enum class TModel { Spectrum48, Spectrum128 };

class TMemory {
 public:
  static constexpr std::size_t kBankBytes = 16384;

  // The 48K takes Roms[0]; the 128K Roms[0] and Roms[1].
  TMemory(TModel Model, std::span<const TRomBytes* const> Roms);

  std::uint8_t Read(std::uint16_t Address) const {
    return slots_[Address >> 14][Address & 0x3FFF];
  }
  // Writes a byte (a write to the ROM changes nothing); returns where in
  // the screen the ULA shows it landed, if it did.
  std::optional<std::size_t> Write(std::uint16_t Address, std::uint8_t Value) {
    const unsigned slot = Address >> 14;
    if (slot == 0) return std::nullopt;
    const std::size_t offset = Address & 0x3FFF;
    slots_[slot][offset] = Value;
    if (bankIn_[slot] != screenBank_ || offset >= screen::kScreenBytes)
      return std::nullopt;
    return offset;
  }
  // A write to port 0x7FFD (the 128K's only); whether the screen shown
  // changed with it.
  bool Page(std::uint8_t Value);
  bool IsContended(std::uint16_t Address) const { return contended_[Address >> 14]; }
  std::span<const std::uint8_t, screen::kScreenBytes> Screen() const {
    return std::span<const std::uint8_t, screen::kScreenBytes>(
        banks_[static_cast<std::size_t>(screenBank_)].data(), screen::kScreenBytes);
  }
  // Whether the ROM paged in is the one with the tape routines, Sinclair
  // BASIC's (the 48K's, or the 128K's ROM 1).
  bool TapeRomIn() const { return model_ == TModel::Spectrum48 || rom_ == 1; }
  // That ROM's character set: 96 characters of 8 bytes from 0x3D00.
  std::span<const std::uint8_t> Font() const {
    return std::span(roms_[model_ == TModel::Spectrum48 ? 0 : 1]).subspan(0x3D00, 768);
  }

 private:
  void Map();

  TModel model_;
  std::array<std::array<std::uint8_t, kBankBytes>, 8> banks_{};
  std::array<TRomBytes, 2> roms_{};
  std::array<std::uint8_t*, 4> slots_{};
  std::array<int, 4> bankIn_{-1, 5, 2, 0};  // the bank in each slot (-1: the ROM)
  std::array<bool, 4> contended_{};
  int rom_ = 0, screenBank_ = 5;
  bool locked_ = false;
};

}  // namespace tape_loader
