// What the 48K Spectrum's ULA does to the processor's time and to what it
// reads: while it fetches the screen for the picture it holds off accesses
// to the memory at 0x4000-0x7FFF (and I/O cycles whose address lies there,
// or that go to the ULA itself), and a port that nothing answers reads the
// byte it is fetching at that moment (the "floating bus"). The timings are
// those that Fuse uses and that tests on real machines measured: the first
// held-off T-state is 14335 after the interrupt, the delays follow 6, 5, 4,
// 3, 2, 1, 0, 0 through each group of eight T-states, and the first screen
// byte is on the bus at 14338.
#pragma once

#include <cstdint>
#include <span>

#include "screen.h"
#include "tape_player.h"

namespace tape_loader::ula {

inline constexpr TTime kFrameTStates = 69888;
inline constexpr TTime kLineTStates = 224;
inline constexpr TTime kFirstContended = 14335;  // T-states after the interrupt
inline constexpr TTime kScreenLines = 192;
inline constexpr TTime kFetchingPerLine =
    128;  // T-states a line the ULA reads the screen

// Whether an access to Address is held off while the ULA reads the screen.
constexpr bool IsContended(std::uint16_t Address) { return (Address & 0xC000) == 0x4000; }

// How many T-states an access to contended memory that would start at
// When (T-states since the machine started, frames 69888 long from 0) is
// held off.
constexpr unsigned ContentionDelay(TTime When) {
  const TTime inFrame = When % kFrameTStates;
  if (inFrame < kFirstContended) return 0;
  const TTime line = (inFrame - kFirstContended) / kLineTStates;
  const TTime inLine = (inFrame - kFirstContended) % kLineTStates;
  if (line >= kScreenLines || inLine >= kFetchingPerLine) return 0;
  constexpr unsigned kDelays[8] = {6, 5, 4, 3, 2, 1, 0, 0};
  return kDelays[inLine % 8];
}

// When an I/O cycle at Port that would start at Start reads or writes the
// port: a cycle is four T-states and the port is sampled at its fourth,
// and the ULA holds off its parts as its address and its port say.
constexpr TTime PortSampled(std::uint16_t Port, TTime Start) {
  const bool ulaPort = !(Port & 1), contended = IsContended(Port);
  TTime t = Start;
  if (contended) t += ContentionDelay(t);
  t += 1;
  if (ulaPort) {
    t += ContentionDelay(t);
    return t + 2;
  }
  if (!contended) return t + 2;
  for (int part = 0; part < 2; ++part) {
    t += ContentionDelay(t);
    t += 1;
  }
  return t + ContentionDelay(t);
}

// What a port that no device answers reads at When: the screen byte the
// ULA is fetching (a line's pixel byte, its colour, the next pixel byte,
// the next colour, then four T-states of nothing), or 0xFF between.
std::uint8_t FloatingBus(TTime When,
                         std::span<const std::uint8_t, screen::kScreenBytes> Screen);

}  // namespace tape_loader::ula
