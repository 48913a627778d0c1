// A block of the ROM's own speed put straight into memory, as the ROM's
// loading routine (LD-BYTES, at 0x0556 in Sinclair BASIC's ROM and in
// OpenSE BASIC's) would load it edge by edge.
#pragma once

#include <z80ex/z80ex.h>

#include <cstdint>
#include <functional>
#include <span>

namespace tape_loader {

inline constexpr std::uint16_t kLoadingRoutine = 0x0556;

// Does what the loading routine, entered with the processor's registers as
// they are, would do with Block: checks its flag against A, loads DE bytes
// at IX (or compares them, for VERIFY), checks the checksum, and returns
// through the routine's ending with the carry flag set for success.
using TWrite = std::function<void(std::uint16_t, std::uint8_t)>;
using TRead = std::function<std::uint8_t(std::uint16_t)>;
void FlashLoad(Z80EX_CONTEXT* Cpu, std::span<const std::uint8_t> Block,
               const TWrite& Write, const TRead& Read);

}  // namespace tape_loader
