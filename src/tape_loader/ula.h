// What the Spectrum's ULA does to the processor's time and to what it
// reads: while it fetches the screen for the picture it holds off accesses
// to the memory it shares with the processor (and I/O cycles whose address
// lies there, or that go to the ULA itself), and a port that nothing
// answers reads the byte it is fetching at that moment (the "floating
// bus"). The timings are those that Fuse uses and that tests on real
// machines measured. On the 48K the first held-off T-state is 14335 after
// the interrupt, on the 128K 14361 (a line is 228 T-states there, not 224,
// and a frame 311 lines, not 312); the delays follow 6, 5, 4, 3, 2, 1, 0, 0
// through each group of eight T-states on both, and the first screen byte
// is on the bus three T-states after the first held-off one.
#pragma once

#include <cstdint>
#include <span>

#include "screen.h"
#include "tstates.h"

namespace tape_loader::ula {

// One model's frame, in T-states.
struct TTimings {
  TTime Frame, Line, FirstContended, InterruptLength;
};
inline constexpr TTimings k48K{69888, 224, 14335, 32};
inline constexpr TTimings k128K{70908, 228, 14361, 36};

inline constexpr TTime kFrameTStates = k48K.Frame;
inline constexpr TTime kScreenLines = 192;
inline constexpr TTime kFetchingPerLine =
    128;  // T-states a line the ULA reads the screen

// Whether an address is in the 48K's memory that the ULA shares (the 128K
// asks its memory map, which pages other banks in).
constexpr bool IsContended(std::uint16_t Address) { return (Address & 0xC000) == 0x4000; }

// How many T-states an access to contended memory that would start at
// When (T-states since the machine started, frames from 0) is held off.
constexpr unsigned ContentionDelay(TTime When, const TTimings& Timings = k48K) {
  const TTime inFrame = When % Timings.Frame;
  if (inFrame < Timings.FirstContended) return 0;
  const TTime line = (inFrame - Timings.FirstContended) / Timings.Line;
  const TTime inLine = (inFrame - Timings.FirstContended) % Timings.Line;
  if (line >= kScreenLines || inLine >= kFetchingPerLine) return 0;
  constexpr unsigned kDelays[8] = {6, 5, 4, 3, 2, 1, 0, 0};
  return kDelays[inLine % 8];
}

// When an I/O cycle at Port that would start at Start reads or writes the
// port: a cycle is four T-states and the port is sampled at its fourth,
// and the ULA holds off its parts as its address (Contended: whether it
// lies in shared memory) and its port say.
constexpr TTime PortSampled(std::uint16_t Port, TTime Start, bool Contended,
                            const TTimings& Timings = k48K) {
  const bool ulaPort = !(Port & 1);
  TTime t = Start;
  if (Contended) t += ContentionDelay(t, Timings);
  t += 1;
  if (ulaPort) {
    t += ContentionDelay(t, Timings);
    return t + 2;
  }
  if (!Contended) return t + 2;
  for (int part = 0; part < 2; ++part) {
    t += ContentionDelay(t, Timings);
    t += 1;
  }
  return t + ContentionDelay(t, Timings);
}
constexpr TTime PortSampled(std::uint16_t Port, TTime Start) {
  return PortSampled(Port, Start, IsContended(Port));
}

// What a port that no device answers reads at When: the screen byte the
// ULA is fetching (a line's pixel byte, its colour, the next pixel byte,
// the next colour, then four T-states of nothing), or 0xFF between.
std::uint8_t FloatingBus(TTime When,
                         std::span<const std::uint8_t, screen::kScreenBytes> Screen,
                         const TTimings& Timings = k48K);

}  // namespace tape_loader::ula
