// The thumbnailer's work on memory: a screen's picture sized for a
// thumbnail, and the input named as a path. No file, no toolkit, no PNG.
#pragma once

#include <optional>
#include <string>

#include "screen_picture.h"

namespace thumbnail {

using screen_picture::TPicture;

// The largest picture that fits Size x Size, scaled as pixel art: from the
// picture's own width up (256, or 512 for hi-res), an enlargement by the
// whole factor Size / width, each pixel a square block of exactly its
// colour; below it, an area-average reduction (each
// pixel the rounded mean of the source area it covers).
TPicture Scale(TPicture Screen, int Size);

// INPUT as a path: a path stays as it is; a file:// URI becomes its path,
// with %XX escapes decoded. Empty for any other URI or a malformed escape.
std::optional<std::string> PathOf(const std::string& Input);

}  // namespace thumbnail
