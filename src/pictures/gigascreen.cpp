// Two screens shown in turn, one each frame, which the eye sees as their
// mean: gigascreen (.img, .gsc), MultiArtist's multicolour pairs (.mg1 to
// .mg8), the low-resolution gigascreen of attributes (.hlr) and the Timex
// hi-res gigascreen (.hrg).
#include <array>

#include "families.h"
#include "frames.h"
#include "layouts.h"

namespace pictures {
namespace {

using screen::kAttributeBytes;
using screen::kScreenBytes;
using namespace layouts;

// In 8 x 1 mode the middle columns are the 8th to the 23rd.
constexpr int kMiddleFirst = 8, kMiddleLast = kMiddleFirst + kMghMiddleColumns - 1;

TAttributeMap MghEightByOne(TBytes Middle, TBytes Sides) {
  TAttributeMap map{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = kMiddleFirst; column <= kMiddleLast; ++column)
      map[static_cast<std::size_t>(y * kCellColumns + column)] =
          Middle[static_cast<std::size_t>(y * kMghMiddleColumns + column - kMiddleFirst)];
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
  if (!HasLength(Bytes, kGigascreen, "a gigascreen", Why)) return std::nullopt;
  return Blended(PlainScreen(Bytes, 0), PlainScreen(Bytes, kScreenBytes), Palette);
}

std::optional<TPicture> MultiArtistPicture(TBytes Bytes, const TPalette& Palette,
                                           std::string& Why) {
  if (Bytes.size() < kMghHeader || !HasSignatureOf(TFormat::MultiArtist, Bytes)) {
    Why = "no MultiArtist header (\"MGH\", version 1)";
    return std::nullopt;
  }
  const int mode = Bytes[kMghMode];
  if (mode != 1 && mode != 2 && mode != 4 && mode != 8) {
    Why = "a MultiArtist picture of attributes " + std::to_string(mode) + " rows high";
    return std::nullopt;
  }
  const std::size_t attributes = MghAttributes(mode);
  const std::size_t sides = MghSides(mode);
  if (!HasLength(Bytes, MultiArtist(mode), "a MultiArtist picture", Why))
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
  if (!HasLength(Bytes, kLowResGigascreen, "a low-resolution gigascreen", Why))
    return std::nullopt;
  std::array<std::uint8_t, kBitmapBytes> bitmap{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < kCellColumns; ++column)
      bitmap[ScreenRowOffset(y) + static_cast<std::size_t>(column)] =
          Bytes[kHlrPattern + static_cast<std::size_t>(y % 8)];
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < 2; ++screen)
    frames[screen] = Coloured(
        bitmap,
        AttributesOfStrips(
            Bytes.subspan(kHlrAttributes + screen * kAttributeBytes, kAttributeBytes),
            8));
  return Blended(frames[0], frames[1], Palette);
}

// .hrg: two Timex hi-res screens, each two bitmaps whose bytes alternate
// along a row (512 pixels), then a byte whose bits 3-5 choose the bright
// ink and its opposite, the paper. Each row is shown twice, 512 x 384.
std::optional<TPicture> TimexHiResGigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                                    std::string& Why) {
  constexpr int kHiResWidth = 2 * screen::kWidth;
  if (!HasLength(Bytes, kTimexHiResGigascreen, "a Timex hi-res gigascreen", Why))
    return std::nullopt;
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < 2; ++screen) {
    const TBytes own = Bytes.subspan(screen * kTimexHiRes, kTimexHiRes);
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
