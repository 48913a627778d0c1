// The thumbnailer's work on memory: a screen's picture sized for a
// thumbnail, and the input named as a path. No file, no toolkit, no PNG.
#pragma once

#include <optional>
#include <string>

#include "screen_picture.h"

namespace thumbnail {

using screen_picture::TPicture;

// The largest picture that fits Size x Size, scaled as pixel art: for Size of
// 256 or more, an enlargement by the whole factor Size / 256, each pixel a
// block of exactly its colour; below 256, an area-average reduction (each
// pixel the rounded mean of the source area it covers).
TPicture Scale(const TPicture& Screen, int Size);

// INPUT as a path: a path stays as it is; a file:// URI becomes its path,
// with %XX escapes decoded. Empty for any other URI or a malformed escape.
std::optional<std::string> PathOf(const std::string& Input);

}  // namespace thumbnail
