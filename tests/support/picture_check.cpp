/*
 * Compares two pictures pixel by pixel for a test, and makes pictures from a screen's bytes whose
 * pixels are looked up only when asked for.
 */
#include "support/picture_check.h"

namespace check {

testing::AssertionResult SamePicture(const PictureView& shown,
                                     const PictureView& expected) {
  // The loops below read both pictures within expected's bounds, so the sizes must agree first.
  if (shown.width != expected.width || shown.height != expected.height)
    return testing::AssertionFailure()
           << "the picture is " << shown.width << " x " << shown.height
           << " pixels where " << expected.width << " x " << expected.height
           << " were expected";
  int differ = 0, firstX = 0, firstY = 0;
  std::uint32_t firstShown = 0, firstExpected = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const std::uint32_t is = shown.pixel(x, y), wanted = expected.pixel(x, y);
      // differ++ runs only for a wrong pixel, so it yields 0 just once, at the first in row order.
      if (is != wanted && differ++ == 0)
        firstX = x, firstY = y, firstShown = is, firstExpected = wanted;
    }
  if (differ == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << differ << " pixels differ; the first, (" << firstX << ", " << firstY
         << "), is " << std::hex << std::showbase << firstShown << " where "
         << firstExpected << " was expected";
}

PictureView ScreenPicture(std::span<const std::uint8_t> file, std::uint32_t missing,
                          int scale) {
  return {formula::kWidth * scale, formula::kHeight * scale,
          [file, missing, scale](int x, int y) {
            // The span owns nothing, so the file's bytes must outlive the view. At scale 2, x of 0
            // and 1 both give column 0.
            return formula::PixelRGB(file, x / scale, y / scale).value_or(missing);
          }};
}

PictureView LayoutPicture(std::span<const std::uint8_t> screen, int scale) {
  // Worked out once here; the lambda keeps its own copy for every pixel call.
  const formula::LayoutPicture picture = formula::PictureOfLayout(screen);
  return {picture.width * scale, picture.height * scale,
          [picture, scale](int x, int y) { return picture.pixel(x / scale, y / scale); }};
}

}  // namespace check
