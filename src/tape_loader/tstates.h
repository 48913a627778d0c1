// The emulated machine's time: T-states of its 3.5 MHz clock (the 128K's
// 3.5469 MHz is counted in the same units: a tape's timings are T-states).
#pragma once

#include <cstdint>

namespace tape_loader {

using TTime = std::uint64_t;  // T-states
inline constexpr TTime kTStatesPerMs = 3500;

}  // namespace tape_loader
