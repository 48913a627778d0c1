// A ZX Spectrum that loads a tape, a 48K or a 128K: its ROMs and RAM
// (memory.h), the keyboard and the EAR input (ports.h), an interrupt every
// frame, and the ULA's hold on the memory it shares with the screen and the
// byte it leaves on the bus (ula.h); nothing else of the outside world. The
// tape's code sees only this machine's memory and ports.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "roms.h"
#include "screen_choice.h"
#include "tape_loader_limits.h"
#include "tape_player.h"
#include "ula.h"

namespace tape_loader {

inline constexpr TTime kFrameTStates = ula::kFrameTStates;
inline constexpr TTime kTStatesPerSecond = 3500000;
// Tape time after which the run ends, loaded or not.
inline constexpr TTime kMostMachineTime = limits::kMostMachineTime;
static_assert(kMostMachineTime == 120 * kTStatesPerSecond);
// How long the machine runs on once the tape has played to its end, for a
// screen that code draws after the last block.
inline constexpr TTime kRunAfterTheTape = 2 * kTStatesPerSecond;

struct TLoadOptions {
  bool FlashLoading = true;   // standard blocks go straight into memory
  bool SkipEdgeLoops = true;  // turns of an edge loop that see no edge are done at once
  TTime MostMachineTime = kMostMachineTime;
  // Set by another thread when this run's answer is no longer wanted: the
  // run stops at the end of a frame, with no screen.
  const std::atomic<bool>* Stop = nullptr;
};

struct TLoaded {
  std::optional<TScreen> Screen;
  std::string Why;  // when there is no screen
  // What the run took, in T-states: the machine's time, and the tape's
  // (which also counts the blocks put straight into memory).
  TTime MachineTime = 0, TapeTime = 0;
  bool FlashLoaded = false;  // whether any block was
};

// Plays Tape into a 48K Spectrum running Rom: types LOAD "" (LOAD "" CODE
// when the tape's first file is code) as the ROM's editor takes it,
// presses play, and watches the screen. FirstIsCode says which to type.
TLoaded LoadTape(const TRom& Rom, TTapePlayer Tape, bool FirstIsCode,
                 const TLoadOptions& Options = {});
// Plays Tape into a 128K Spectrum: picks its menu's Tape Loader (which
// loads the tape's first program, as LOAD "" does), presses play, and
// watches the screen the ULA shows, the shadow screen when the memory port
// selects it.
TLoaded LoadTapeOn128(const TRoms128& Roms, TTapePlayer Tape,
                      const TLoadOptions& Options = {});

}  // namespace tape_loader
