// A picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen_picture.h"

namespace thumbnail {

using screen_picture::TPicture;

// The picture as an 8-bit RGB PNG, in memory. Throws std::length_error for
// a picture with no pixels or too many for one PNG chunk.
std::vector<std::uint8_t> EncodePng(const TPicture& Picture);

// Writes Bytes into the file at Path in place: opened (made if missing),
// truncated and written through, never replaced by another file, because a
// thumbnail service may read it back through a handle it already holds.
// Throws std::system_error when the file cannot be opened or written.
void WriteInPlace(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

}  // namespace thumbnail
