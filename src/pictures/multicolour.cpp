// Multicolour: the bitmap, then an attribute for every strip of 8 pixels by
// 1, 2 or 4 rows, in rows of 32 from the top (.mlt, .mc, .ifl, .mc4).
#include "families.h"
#include "frames.h"
#include "layouts.h"

namespace pictures {

std::optional<TPicture> MulticolourPicture(TBytes Bytes, int StripHeight,
                                           bool RowsInOrder, const TPalette& Palette,
                                           std::string& Why) {
  if (!HasLength(
          Bytes, layouts::Multicolour(StripHeight),
          "a multicolour picture of 8 x " + std::to_string(StripHeight) + " attributes",
          Why))
    return std::nullopt;
  return Drawn(
      Coloured(BitmapAt(Bytes, 0),
               AttributesOfStrips(Bytes.subspan(kBitmapBytes), StripHeight), RowsInOrder),
      Palette);
}

}  // namespace pictures
