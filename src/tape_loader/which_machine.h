// Which Spectrum a tape is loaded on. Most tapes were made for the 48K,
// and some 48K games fail on a 128K; some tapes refuse a 48K. So a tape is
// loaded on the 48K first, and on the 128K (where its ROMs are installed)
// first only when the tape says, in a TZX hardware block, that it does not
// run on a 48K; the other machine is tried when the first shows no loading
// screen. The 128K's menu loads with LOAD "", so a tape whose first file
// is code is loaded on the 48K alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "containers.h"
#include "machine.h"

namespace tape_loader {

// Whether a TZX hardware block (0x33) says the tape does not run on a 48K
// Spectrum.
bool RefusesA48K(containers::TFormat Format, std::span<const std::uint8_t> Tape);

struct TMachines {
  TRom Rom48;
  std::optional<TRoms128> Roms128;
};

// Loads the tape of Format on the machine it needs, and on the other where
// the first shows no loading screen (the two at once, the other's run
// stopped once the first shows one).
TLoaded LoadOnTheRightMachine(const TMachines& Machines, containers::TFormat Format,
                              std::span<const std::uint8_t> Tape,
                              const TLoadOptions& Options = {});

}  // namespace tape_loader
