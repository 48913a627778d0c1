// Multicolour: the bitmap, then an attribute for every strip of 8 pixels by
// 1, 2 or 4 rows, in rows of 32 from the top (.mlt, .mc, .ifl, .mc4).
#include "families.h"
#include "frames.h"

namespace pictures {

std::optional<TPicture> MulticolourPicture(TBytes Bytes, int StripHeight,
                                           bool RowsInOrder, const TPalette& Palette,
                                           std::string& Why) {
  const std::size_t attributes =
      kCellColumns * static_cast<std::size_t>(screen::kHeight / StripHeight);
  if (!HasLength(
          Bytes, kBitmapBytes + attributes,
          "a multicolour picture of 8 x " + std::to_string(StripHeight) + " attributes",
          Why))
    return std::nullopt;
  return Drawn(
      Coloured(BitmapAt(Bytes, 0),
               AttributesOfStrips(Bytes.subspan(kBitmapBytes), StripHeight), RowsInOrder),
      Palette);
}

}  // namespace pictures
