// How long the Qt plugin waits for a device: its knobs, in one place, with
// their units. It waits only in a read, never when Qt asks what it can read
// (Qt asks under a lock that every image read in the program needs).
#pragma once

namespace qt_plugin::limits {

// How long a read waits, in all, for a sequential device (a pipe, a
// process, a socket) to give the rest of its bytes, in milliseconds.
inline constexpr int kPatienceMs = 5000;
// A wait that returns with less than this left of the patience ran out the
// clock; one that returns earlier saw the device end.
inline constexpr int kClockToleranceMs = 100;

}  // namespace qt_plugin::limits
