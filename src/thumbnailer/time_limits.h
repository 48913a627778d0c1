// How long the thumbnailer, and whoever runs it, wait. The waits are
// nested, each outer one outlasting the one inside it: the tape loader has
// kMostLoadingSeconds to show a tape's screen; the thumbnailer answers
// within kMostThumbnailingSeconds, which is that and the reading, drawing
// and writing of one picture (well under a second, however slow the
// machine), so that a thumbnailer whose tape loader ran out of time still
// hands over its guess at the screen; the KIO plugin waits that long for
// the thumbnailer.
#pragma once

namespace limits {

inline constexpr int kMostLoadingSeconds = 20;
inline constexpr int kMostThumbnailingSeconds = kMostLoadingSeconds + 10;

}  // namespace limits
