// A picture scaled to a size, as pixel art: for thumbnails, and for the
// image plugins' reads at a size asked for. On memory; no file, no toolkit.
#pragma once

#include "screen_picture.h"

namespace scaling {

using screen_picture::TPicture;

// The largest picture that fits Size x Size, scaled as pixel art: from the
// picture's own width up (256, or 512 for hi-res), an enlargement by the
// whole factor Size / width, each pixel a square block of exactly its
// colour; below it, an area-average reduction (each
// pixel the rounded mean of the source area it covers).
TPicture Scale(TPicture Screen, int Size);

}  // namespace scaling
