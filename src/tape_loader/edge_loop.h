// Turns of the ROM's edge loop, or of a copy of it in RAM, that would each
// read the same level, done at once.
#pragma once

#include <z80ex/z80ex.h>

#include <cstdint>
#include <optional>

#include "memory.h"
#include "tstates.h"
#include "ula.h"

namespace tape_loader {

inline constexpr std::uint16_t kEdgeLoopPort = 0x7FFE;

struct TSkippedTurns {
  TTime Turns = 0;
  TTime Sampled = 0;  // when the last turn's IN samples the port
};

// Right after IN A,(0xFE) in a copy of the edge loop, which sampled the
// port at LastIn, with interrupts off and no edge seen: the turns to come
// until the level changes at LevelChanges (machine time), B runs out or the
// frame ends at FrameEnd would each read the same level. Nothing when
// that is not where the processor is, or no turn is to be done. A loop in
// the memory the ULA shares runs turn by turn: its every fetch may be held
// off.
std::optional<TSkippedTurns> TurnsToSkip(Z80EX_CONTEXT* Cpu, const TMemory& Memory,
                                         const ula::TTimings& Timings, TTime LastIn,
                                         TTime LevelChanges, TTime FrameEnd);
// Moves B and R on as the turns would move them, and puts what the last
// turn's IN read (PortValue) in A. What the loop's other instructions
// leave (flags) is overwritten before it is used.
void SkipTurns(Z80EX_CONTEXT* Cpu, TTime Turns, std::uint8_t PortValue);

}  // namespace tape_loader
