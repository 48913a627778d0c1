// The ROM's own tape timings, in T-states of the 48K's 3.5 MHz clock: a
// pilot tone (longer before a header than before data), two sync pulses,
// then two pulses for each bit, of one length for a 0 and twice it for a 1.
// The tape readers tell a turbo block that is really at the ROM's speed by
// them; the tape loader plays standard blocks with them.
#pragma once

#include <cstdint>

namespace rom_timings {

inline constexpr std::uint32_t kPilotPulse = 2168;
inline constexpr std::uint32_t kHeaderPilotPulses = 8063, kDataPilotPulses = 3223;
inline constexpr std::uint32_t kFirstSyncPulse = 667, kSecondSyncPulse = 735;
inline constexpr std::uint32_t kZeroPulse = 855, kOnePulse = 1710;

}  // namespace rom_timings
