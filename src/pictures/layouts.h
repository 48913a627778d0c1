// Where each format's parts lie, and so how long its files are. The
// readers find the parts from here, and the table of formats offers the
// same lengths to the companions, which refuse a file of any other length
// before they read it.
#pragma once

#include <array>
#include <cstddef>

#include "screen.h"

namespace pictures::layouts {

using screen::kAttributeBytes;
using screen::kBitmapBytes;
using screen::kScreenBytes;

// .img, .gsc: two screens.
inline constexpr std::size_t kGigascreen = 2 * kScreenBytes;  // 13824

// Multicolour: the bitmap, then an attribute for each strip of 8 pixels by
// StripHeight rows, 32 strips a row.
constexpr std::size_t StripAttributes(int StripHeight) {
  return 32 * static_cast<std::size_t>(screen::kHeight / StripHeight);
}
constexpr std::size_t Multicolour(int StripHeight) {
  return kBitmapBytes + StripAttributes(StripHeight);
}

// MultiArtist's header: "MGH", version 1, the attributes' strip height
// (its mode: 1, 2, 4 or 8), the two screens' border colours, then nothing
// of use. Then both bitmaps and both screens' attributes; in 8 x 1 mode the
// 16 middle columns have an attribute a row and the 8 at each side one a
// cell, which follow both screens' middles.
inline constexpr std::size_t kMghHeader = 256, kMghMode = 4;
inline constexpr int kMghMiddleColumns = 16;
inline constexpr std::size_t kMghMiddleAttributes = kMghMiddleColumns * screen::kHeight;
inline constexpr std::size_t kMghSideAttributes = 16 * 24;
constexpr std::size_t MghAttributes(int Mode) {
  return Mode == 1 ? kMghMiddleAttributes : StripAttributes(Mode);
}
constexpr std::size_t MghSides(int Mode) { return Mode == 1 ? kMghSideAttributes : 0; }
constexpr std::size_t MultiArtist(int Mode) {
  return kMghHeader + 2 * (kBitmapBytes + MghAttributes(Mode) + MghSides(Mode));
}
inline constexpr std::size_t kMultiArtist[] = {MultiArtist(1), MultiArtist(2),
                                               MultiArtist(4), MultiArtist(8)};

// Border screens (.bsc, .bmc4): 384 x 304 with the screen 64 pixels in from
// the left and the top; the border in blocks of 8 x 1, two to a byte.
inline constexpr int kBorderWidth = 384, kBorderHeight = 304, kBorderLeft = 64,
                     kBorderTop = 64;
inline constexpr std::size_t kBorderBytes =
    static_cast<std::size_t>((kBorderWidth * (kBorderHeight - screen::kHeight) +
                              (kBorderWidth - screen::kWidth) * screen::kHeight) /
                             16);  // 4224
// The screen's attributes: a cell's (8 x 8), or two a cell (8 x 4).
constexpr std::size_t BorderScreenAttributes(int StripHeight) {
  return StripHeight == 8 ? kAttributeBytes : 2 * kAttributeBytes;
}
constexpr std::size_t BorderScreen(int StripHeight) {
  return kBitmapBytes + BorderScreenAttributes(StripHeight) + kBorderBytes;
}

// Trefi's .bsp: a header of 70 bytes, then its screens and borders; its
// flags say how many and how drawn. Two screens and two borders in runs of
// a pixel pair each are the most there can be.
inline constexpr std::size_t kBspHeader = 70;
inline constexpr std::size_t kLargestBsp = 160 << 10;

// .3: red, green and blue bitmaps.
inline constexpr std::size_t kTricolour = 3 * kBitmapBytes;  // 18432
// .atr, .53c: the attributes alone.
inline constexpr std::size_t kAttributes = kAttributeBytes;  // 768

// .hlr: 84 bytes of its editor's, 8 bytes of a pattern, two screens of
// attributes.
inline constexpr std::size_t kHlrPattern = 84, kHlrAttributes = 92;
inline constexpr std::size_t kLowResGigascreen = kHlrAttributes + 2 * kAttributeBytes;

// .hrg: two Timex hi-res screens, each two bitmaps and a colour byte.
inline constexpr std::size_t kTimexHiRes = screen::kHiResBytes;  // 12289
inline constexpr std::size_t kTimexHiResGigascreen = 2 * kTimexHiRes;

// The ZX Next's Layer 2: 256 x 192 or 320 x 256 (and 640 x 256, the same
// length) a byte a pixel; palettes of 256 entries of one byte or two, or of
// 16 for 640 x 256.
inline constexpr std::size_t kNextSmall = 256 * 192, kNextLarge = 320 * 256;
inline constexpr std::size_t kNextPalette = 512;
// .nxi: the palette first, or the pixels alone.
inline constexpr std::size_t kNextImage[] = {kNextSmall, kNextPalette + kNextSmall};
// .sl2: the pixels, then the palette if any; a 256 x 192 picture may stand
// behind a +3DOS header instead.
inline constexpr std::size_t kNextLayer2[] = {
    kNextSmall,       kNextSmall + screen::kPlus3HeaderBytes,
    kNextSmall + 256, kNextSmall + 512,
    kNextLarge,       kNextLarge + 16,
    kNextLarge + 32,  kNextLarge + 256,
    kNextLarge + 512};

// CHR$: "chr$", the width and height in cells, the colour type, then each
// cell's 8 rows and attribute, once or twice (two screens).
inline constexpr std::size_t kChrHeader = 7, kChrCell = 9;
inline constexpr std::size_t kLargestChr = kChrHeader + 255 * 255 * 2 * kChrCell;

}  // namespace pictures::layouts
