// Two screens shown in turn, one each frame, which the eye sees as their
// mean: gigascreen (.img, .gsc), MultiArtist's multicolour pairs (.mg1 to
// .mg8), the low-resolution gigascreen of attributes (.hlr) and the Timex
// hi-res gigascreen (.hrg).
#include <array>

#include "families.h"
#include "frames.h"

namespace pictures {
namespace {

using screen::kAttributeBytes;
using screen::kScreenBytes;

// MultiArtist's header: "MGH", version 1, the attributes' strip height
// (1, 2, 4 or 8), the two screens' border colours, then nothing of use.
constexpr std::size_t kMghHeader = 256, kMghMode = 4;
// In 8 x 1 mode the 16 middle columns have an attribute a row, the 8 at
// each side one a cell.
constexpr int kMiddleFirst = 8, kMiddleLast = 23, kMiddleColumns = 16;
constexpr std::size_t kMiddleAttributes = kMiddleColumns * screen::kHeight;  // 3072
constexpr std::size_t kSideAttributes = 16 * 24;                             // 384

std::size_t MghAttributes(int Mode) {
  return Mode == 1 ? kMiddleAttributes
                   : kCellColumns * static_cast<std::size_t>(screen::kHeight / Mode);
}

TAttributeMap MghEightByOne(TBytes Middle, TBytes Sides) {
  TAttributeMap map{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = kMiddleFirst; column <= kMiddleLast; ++column)
      map[static_cast<std::size_t>(y * kCellColumns + column)] =
          Middle[static_cast<std::size_t>(y * kMiddleColumns + column - kMiddleFirst)];
  std::size_t next = 0;
  for (int cellRow = 0; cellRow < 24; ++cellRow)
    for (const int first : {0, 24})
      for (int column = first; column < first + 8; ++column, ++next)
        for (int line = 0; line < 8; ++line)
          map[static_cast<std::size_t>((cellRow * 8 + line) * kCellColumns + column)] =
              Sides[next];
  return map;
}

}  // namespace

std::optional<TPicture> GigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  if (!HasLength(Bytes, 2 * kScreenBytes, "a gigascreen", Why)) return std::nullopt;
  return Blended(PlainScreen(Bytes, 0), PlainScreen(Bytes, kScreenBytes), Palette);
}

std::optional<TPicture> MultiArtistPicture(TBytes Bytes, const TPalette& Palette,
                                           std::string& Why) {
  if (Bytes.size() < kMghHeader || Bytes[0] != 'M' || Bytes[1] != 'G' ||
      Bytes[2] != 'H' || Bytes[3] != 1) {
    Why = "no MultiArtist header (\"MGH\", version 1)";
    return std::nullopt;
  }
  const int mode = Bytes[kMghMode];
  if (mode != 1 && mode != 2 && mode != 4 && mode != 8) {
    Why = "a MultiArtist picture of attributes " + std::to_string(mode) + " rows high";
    return std::nullopt;
  }
  const std::size_t attributes = MghAttributes(mode);
  const std::size_t sides = mode == 1 ? kSideAttributes : 0;
  if (!HasLength(Bytes, kMghHeader + 2 * (kBitmapBytes + attributes + sides),
                 "a MultiArtist picture", Why))
    return std::nullopt;
  const std::size_t firstAttributes = kMghHeader + 2 * kBitmapBytes;
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < 2; ++screen) {
    const TBytes own = Bytes.subspan(firstAttributes + screen * attributes, attributes);
    const TAttributeMap map =
        mode == 1
            ? MghEightByOne(
                  own,
                  Bytes.subspan(firstAttributes + 2 * attributes + screen * sides, sides))
            : AttributesOfStrips(own, mode);
    frames[screen] = Coloured(BitmapAt(Bytes, kMghHeader + screen * kBitmapBytes), map);
  }
  return Blended(frames[0], frames[1], Palette);
}

// .hlr: 84 bytes of its editor's, 8 bytes of a pattern that every cell
// shows (a byte a row), then two screens of attributes.
std::optional<TPicture> LowResGigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                                std::string& Why) {
  constexpr std::size_t kPattern = 84, kAttributes = 92;
  if (!HasLength(Bytes, kAttributes + 2 * kAttributeBytes, "a low-resolution gigascreen",
                 Why))
    return std::nullopt;
  std::array<std::uint8_t, kBitmapBytes> bitmap{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < kCellColumns; ++column)
      bitmap[ScreenRowOffset(y) + static_cast<std::size_t>(column)] =
          Bytes[kPattern + static_cast<std::size_t>(y % 8)];
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < 2; ++screen)
    frames[screen] = Coloured(
        bitmap,
        AttributesOfStrips(
            Bytes.subspan(kAttributes + screen * kAttributeBytes, kAttributeBytes), 8));
  return Blended(frames[0], frames[1], Palette);
}

// .hrg: two Timex hi-res screens, each two bitmaps whose bytes alternate
// along a row (512 pixels), then a byte whose bits 3-5 choose the bright
// ink and its opposite, the paper. Each row is shown twice, 512 x 384.
std::optional<TPicture> TimexHiResGigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                                    std::string& Why) {
  constexpr std::size_t kHiRes = 2 * kBitmapBytes + 1;
  constexpr int kHiResWidth = 2 * screen::kWidth;
  if (!HasLength(Bytes, 2 * kHiRes, "a Timex hi-res gigascreen", Why))
    return std::nullopt;
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < 2; ++screen) {
    const TBytes own = Bytes.subspan(screen * kHiRes, kHiRes);
    const unsigned colours = own[2 * kBitmapBytes] >> 3 & 7;
    const auto ink = static_cast<std::uint8_t>(8 + colours),
               paper = static_cast<std::uint8_t>(15 - colours);
    frames[screen] = BlankFrame(kHiResWidth, screen::kHeight);
    for (int y = 0; y < screen::kHeight; ++y)
      for (int x = 0; x < kHiResWidth; ++x) {
        const std::size_t column = static_cast<std::size_t>(x / 16);
        const TBitmap half =
            BitmapAt(own, static_cast<std::size_t>(x / 8 % 2) * kBitmapBytes);
        const bool set = half[ScreenRowOffset(y) + column] >> (7 - x % 8) & 1;
        frames[screen].At(x, y) = set ? ink : paper;
      }
  }
  TPicture blended = Blended(frames[0], frames[1], Palette);
  blended.Height = 2 * screen::kHeight;
  blended.RowsShown = 2;
  return blended;
}

}  // namespace pictures
