// The program's icon, drawn from shapes in a unit square so that every size
// comes from one source: a dark bezel, a black screen with a white pixel
// letter in its top-left corner and four bright stripes across its lower right.
#pragma once

#include <cstdint>
#include <vector>

namespace icon_art {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
std::vector<std::uint8_t> Render(int size);

}  // namespace icon_art
