// What the thumbnailer allows itself and its tape loader, and how long
// whoever runs it waits: its knobs, in one place, with their units.
//
// The waits are nested, each outer one outlasting the one inside it: the
// tape loader has kMostLoadingSeconds to show a tape's screen; the
// thumbnailer answers within kMostThumbnailingSeconds, which is that and the
// reading, drawing and writing of one picture (well under a second, however
// slow the machine), so that a thumbnailer whose tape loader ran out of time
// still hands over its guess at the screen; the KIO plugin waits that long
// for the thumbnailer.
#pragma once

#include <cstddef>

namespace limits {

inline constexpr int kMostLoadingSeconds = 20;
inline constexpr int kMostThumbnailingSeconds = kMostLoadingSeconds + 10;
static_assert(kMostThumbnailingSeconds > kMostLoadingSeconds);

// The largest thumbnail asked for, in pixels a side, and the size when none
// is asked for.
inline constexpr int kLargestSize = 4096, kDefaultSize = 256;

// The most of what the tape loader says that is kept, in bytes a pipe: a
// screen is 6912, a reason a line.
inline constexpr std::size_t kMostLoaderOutput = 64 << 10;

// The heap made ready before a file is read: what a thumbnail up to 256
// needs at most (a hi-res picture of 512 pixels by 192 stored lines, 384
// KiB, then the PNG's filtered rows and its deflated stream, up to 144 KiB
// each), and the file itself up to kLargestPrepared; a larger file (no real
// tape or disk image) finds the rest of the heap as it touches it.
inline constexpr std::size_t kWorkingMemory = 600 << 10;
inline constexpr std::size_t kLargestPrepared = 1 << 20;

}  // namespace limits
