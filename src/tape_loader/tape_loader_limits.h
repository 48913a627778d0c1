// What the tape loader allows a tape and itself: its knobs, in one place,
// with their units. A run ends by itself within kMostMachineTime of the
// emulated Spectrum's time, a few seconds of processor time, well inside
// the thumbnailer's wait for it (its kMostLoadingSeconds); the process's
// own limits hold should anything else happen.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

#include "tstates.h"

namespace tape_loader::limits {

// Tape time after which the run ends, loaded or not: 120 s.
inline constexpr TTime kMostMachineTime = 120 * 1000 * kTStatesPerMs;
// The process's processor time, in seconds, and its memory, in bytes.
inline constexpr rlim_t kMostSeconds = 30;
inline constexpr rlim_t kMostMemory = 256 << 20;

// Real tapes have a few hundred blocks at most.
inline constexpr std::size_t kMostBlocks = 1 << 16;
// A tape whose blocks jump to themselves or loop over nothing plays no
// pulse ever; after this many blocks (or pulses of no length) in a row
// without time passing it has ended.
inline constexpr std::uint32_t kMostEmptyBlocks = 1 << 20;
// Blocks with parts entered in a row without time passing: a real tape has
// a few at most, and entering one may unpack a recording.
inline constexpr std::uint32_t kMostBlocksWithoutTime = 1 << 12;

}  // namespace tape_loader::limits
