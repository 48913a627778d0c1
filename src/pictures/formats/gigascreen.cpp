// Two screens shown in turn, one each frame, which the eye sees as their
// mean: gigascreen (.img, .gsc), MultiArtist's multicolour pairs (.mg1 to
// .mg8), the low-resolution gigascreen of attributes (.hlr) and the Timex
// hi-res gigascreen (.hrg).
#include <array>

#include "format_families.h"
#include "frames.h"

namespace pictures::gigascreen {
namespace {

using std::string_view_literals::operator""sv;
using screen::kAttributeBytes;
using screen::kScreenBytes;

// .img, .gsc: two screens.
constexpr std::size_t kGigascreen[] = {2 * kScreenBytes};  // 13824

// MultiArtist's header: "MGH", version 1, the attributes' strip height
// (its mode: 1, 2, 4 or 8), the two screens' border colours, then nothing
// of use. Then both bitmaps and both screens' attributes; in 8 x 1 mode the
// 16 middle columns have an attribute a row and the 8 at each side one a
// cell, which follow both screens' middles.
constexpr std::size_t kMghHeader = 256, kMghMode = 4;
constexpr int kMghMiddleColumns = 16;
constexpr std::size_t kMghMiddleAttributes = kMghMiddleColumns * screen::kHeight;
constexpr std::size_t kMghSideAttributes = 16 * 24;
constexpr std::size_t MghAttributes(int Mode) {
  return Mode == 1 ? kMghMiddleAttributes : StripAttributes(Mode);
}
constexpr std::size_t MghSides(int Mode) { return Mode == 1 ? kMghSideAttributes : 0; }
constexpr std::size_t MultiArtist(int Mode) {
  return kMghHeader + 2 * (kBitmapBytes + MghAttributes(Mode) + MghSides(Mode));
}
constexpr std::size_t kMultiArtist[] = {MultiArtist(1), MultiArtist(2), MultiArtist(4),
                                        MultiArtist(8)};

// .hlr: 84 bytes of its editor's, 8 bytes of a pattern, two screens of
// attributes.
constexpr std::size_t kHlrPattern = 84, kHlrAttributes = 92;
constexpr std::size_t kLowResGigascreen[] = {kHlrAttributes + 2 * kAttributeBytes};

// .hrg: two Timex hi-res screens, each two bitmaps and a colour byte.
constexpr std::size_t kTimexHiRes = screen::kHiResBytes;  // 12289
constexpr std::size_t kTimexHiResGigascreen[] = {2 * kTimexHiRes};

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

std::optional<TPicture> GigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  if (!HasLength(Bytes, kGigascreen[0], "a gigascreen", Why)) return std::nullopt;
  return Blended(PlainScreen(Bytes, 0), PlainScreen(Bytes, kScreenBytes), Palette);
}

std::optional<TPicture> MultiArtistPicture(TBytes Bytes, const TPalette& Palette,
                                           std::string& Why);

constexpr std::string_view kMg[] = {"image/x-mg1", "image/x-mg2", "image/x-mg4",
                                    "image/x-mg8"},
                           kMgNames[] = {"mg1", "mg2", "mg4", "mg8"},
                           kMgSignatures[] = {"MGH\x01"sv};
constexpr TFacts kMultiArtistRow{.Key = "mg",
                                 .Description = "ZX Spectrum MultiArtist picture",
                                 .MimeTypes = kMg,
                                 .Extensions = kMgNames,
                                 .Signatures = kMgSignatures,
                                 .Lengths = kMultiArtist,
                                 .Reader = MultiArtistPicture};

std::optional<TPicture> MultiArtistPicture(TBytes Bytes, const TPalette& Palette,
                                           std::string& Why) {
  if (Bytes.size() < kMghHeader || !HasSignatureOf(kMultiArtistRow, Bytes)) {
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
  if (!HasLength(Bytes, kLowResGigascreen[0], "a low-resolution gigascreen", Why))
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
  if (!HasLength(Bytes, kTimexHiResGigascreen[0], "a Timex hi-res gigascreen", Why))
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

// .gsc is not RECOIL's. No *.img type of ours: that name is a disk
// image's, and a gigascreen so named is asked for under its types.
constexpr std::string_view kGsc[] = {"image/x-gsc"}, kGscNames[] = {"gsc", "img"},
                           kImgTypes[] = {"application/x-raw-disk-image",
                                          "application/vnd.efi.img", "image/x-img"};
constexpr std::string_view kHlr[] = {"image/x-hlr"}, kHlrNames[] = {"hlr"};
constexpr std::string_view kHrg[] = {"image/x-hrg"}, kHrgNames[] = {"hrg"};

constexpr TFacts kRows[] = {
    {.Key = "gsc",
     .Description = "ZX Spectrum gigascreen",
     .MimeTypes = kGsc,
     .Extensions = kGscNames,
     .AlsoTypedAs = kImgTypes,
     .Lengths = kGigascreen,
     .Reader = GigascreenPicture},
    kMultiArtistRow,
    {.Key = "hlr",
     .Description = "ZX Spectrum gigascreen",
     .MimeTypes = kHlr,
     .Extensions = kHlrNames,
     .Lengths = kLowResGigascreen,
     .Reader = LowResGigascreenPicture},
    {.Key = "hrg",
     .Description = "ZX Spectrum Timex gigascreen",
     .MimeTypes = kHrg,
     .Extensions = kHrgNames,
     .Lengths = kTimexHiResGigascreen,
     .Reader = TimexHiResGigascreenPicture},
};

}  // namespace

std::span<const TFacts> Rows() { return kRows; }

}  // namespace pictures::gigascreen
