// The program's icon and the icon of its file type, drawn from shapes in a
// unit square so that every size comes from one source. The program: a dark
// bezel, a black screen with a white pixel letter in its top-left corner and
// four bright stripes across its lower right. The file type: a white sheet
// with a folded corner that holds the same screen, smaller.
#pragma once

#include <cstdint>
#include <vector>

namespace icon_art {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
std::vector<std::uint8_t> Render(int size);
std::vector<std::uint8_t> RenderFileType(int size);

}  // namespace icon_art
