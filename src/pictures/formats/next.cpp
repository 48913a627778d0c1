// The ZX Next's Layer 2: a byte a pixel (or half a byte, at 640 x 256),
// each an entry of a palette of the Next's 9-bit colours (RRRGGGBB, and
// the blue's last bit in a second byte where there is one) or, where the
// file has none, of the Next's default palette.
#include <array>

#include "format_families.h"
#include "frames.h"

namespace pictures::next {
namespace {

// Layer 2: 256 x 192 or 320 x 256 (and 640 x 256, the same length) a byte
// a pixel; palettes of 256 entries of one byte or two, or of 16 for
// 640 x 256.
constexpr std::size_t kSmall = 256 * 192, kLarge = 320 * 256;
constexpr std::size_t kNextPalette = 512;
// A 256 x 192 picture saved on a +3 disk, behind its +3DOS header.
constexpr std::size_t kPlus3DosHeader = screen::kPlus3HeaderBytes;
// .nxi: the palette first, or the pixels alone.
constexpr std::size_t kNextImage[] = {kSmall, kNextPalette + kSmall};
// .sl2: the pixels, then the palette if any; a 256 x 192 picture may stand
// behind a +3DOS header instead.
constexpr std::size_t kNextLayer2[] = {kSmall,       kSmall + kPlus3DosHeader,
                                       kSmall + 256, kSmall + 512,
                                       kLarge,       kLarge + 16,
                                       kLarge + 32,  kLarge + 256,
                                       kLarge + 512};

using screen_picture::Level;

// A 9-bit colour as 0x00RRGGBB: RRRGGGBB, and the blue's last bit.
std::uint32_t NextColour(std::uint8_t High, bool BlueLow) {
  return Level(High >> 5) << 16 | Level(High >> 2 & 7) << 8 |
         Level(static_cast<unsigned>((High & 3) << 1 | (BlueLow ? 1 : 0)));
}

using TNextPalette = std::array<std::uint32_t, 256>;

// The default: entry I is the colour I, its blue's last bit set with any
// of its other blue bits.
TNextPalette DefaultPalette() {
  TNextPalette palette{};
  for (unsigned i = 0; i < palette.size(); ++i)
    palette[i] = NextColour(static_cast<std::uint8_t>(i), (i & 3) != 0);
  return palette;
}

// Entries of one byte (RRRGGGBB, the last blue bit as the default has it)
// or of two (the second's bit 0 the last blue bit).
TNextPalette PaletteOf(TBytes Bytes, std::size_t Entries, std::size_t EntryBytes) {
  TNextPalette palette = DefaultPalette();
  for (std::size_t i = 0; i < Entries; ++i) {
    const std::uint8_t high = Bytes[i * EntryBytes];
    palette[i] =
        NextColour(high, EntryBytes == 2 ? (Bytes[i * 2 + 1] & 1) : (high & 3) != 0);
  }
  return palette;
}

// 256 x 192, rows top to bottom.
TPicture TopToBottom(TBytes Pixels, const TNextPalette& Palette) {
  TPicture picture = screen_picture::Blank(screen::kWidth, screen::kHeight);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
    picture.Pixels[i] = Palette[Pixels[i]];
  return picture;
}

// 320 x 256 or 640 x 256: columns of 256 bytes, left to right; at 640,
// each byte two pixels side by side, the high half first.
TPicture Columns(TBytes Pixels, const TNextPalette& Palette, bool HalfBytes) {
  constexpr int kHeight = 256;
  const int width = HalfBytes ? 640 : 320;
  TPicture picture = screen_picture::Blank(width, kHeight);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < kHeight; ++y) {
      const int column = HalfBytes ? x / 2 : x;
      const std::uint8_t byte = Pixels[static_cast<std::size_t>(column * kHeight + y)];
      const unsigned entry = HalfBytes ? (x % 2 ? byte & 15u : byte >> 4) : byte;
      picture.Pixels[static_cast<std::size_t>(y * width + x)] = Palette[entry];
    }
  return picture;
}

// Whether a 256 x 192 picture's file starts with the +3DOS header of its
// pixels: a CODE file of their length, the header's own lengths agreeing
// with the file's.
bool BehindItsHeader(TBytes Bytes) {
  const auto code = screen::Plus3CodeHeader(Bytes);
  return code && code->FileBytes == Bytes.size() && code->CodeBytes == kSmall;
}

// .nxi: 256 palette entries of two bytes, then 256 x 192; or the pixels
// alone, in the default palette.
std::optional<TPicture> NextImagePicture(TBytes Bytes, const TPalette&,
                                         std::string& Why) {
  if (Bytes.size() == kSmall) return TopToBottom(Bytes, DefaultPalette());
  if (!HasLength(Bytes, kNextPalette + kSmall, "a ZX Next image", Why))
    return std::nullopt;
  return TopToBottom(Bytes.subspan(kNextPalette), PaletteOf(Bytes, 256, 2));
}

// .sl2: the pixels, then the palette if any; which is which its length
// says. 81920 bytes alone are 320 x 256 (640 x 256 has the same length).
std::optional<TPicture> NextLayer2Picture(TBytes Bytes, const TPalette&,
                                          std::string& Why) {
  const TBytes after = Bytes.size() > kLarge ? Bytes.subspan(kLarge) : TBytes{};
  switch (Bytes.size()) {
    case kSmall:
      return TopToBottom(Bytes, DefaultPalette());
    case kSmall + kPlus3DosHeader:
      if (!BehindItsHeader(Bytes)) {
        Why = "a ZX Next Layer 2 picture of " + std::to_string(Bytes.size()) +
              " bytes whose first 128 are no +3DOS header of its pixels";
        return std::nullopt;
      }
      return TopToBottom(Bytes.subspan(kPlus3DosHeader), DefaultPalette());
    case kSmall + 256:
      return TopToBottom(Bytes, PaletteOf(Bytes.subspan(kSmall), 256, 1));
    case kSmall + 512:
      return TopToBottom(Bytes, PaletteOf(Bytes.subspan(kSmall), 256, 2));
    case kLarge:
      return Columns(Bytes, DefaultPalette(), false);
    case kLarge + 256:
      return Columns(Bytes, PaletteOf(after, 256, 1), false);
    case kLarge + 512:
      return Columns(Bytes, PaletteOf(after, 256, 2), false);
    case kLarge + 16:
      return Columns(Bytes, PaletteOf(after, 16, 1), true);
    case kLarge + 32:
      return Columns(Bytes, PaletteOf(after, 16, 2), true);
    default:
      Why = "a ZX Next Layer 2 picture of " + std::to_string(Bytes.size()) +
            " bytes, a length none of its layouts has";
      return std::nullopt;
  }
}

// .sl2 is not RECOIL's. The Next's pictures bring their own palette, or
// take the Next's, not the Spectrum's sixteen.
constexpr std::string_view kNxi[] = {"image/x-nxi"}, kNxiNames[] = {"nxi"};
constexpr std::string_view kSl2[] = {"image/x-sl2"}, kSl2Names[] = {"sl2"};

constexpr TFacts kRows[] = {
    {.Key = "nxi",
     .Description = "ZX Spectrum Next picture",
     .MimeTypes = kNxi,
     .Extensions = kNxiNames,
     .Lengths = kNextImage,
     .Reader = NextImagePicture},
    {.Key = "sl2",
     .Description = "ZX Spectrum Next picture",
     .MimeTypes = kSl2,
     .Extensions = kSl2Names,
     .Lengths = kNextLayer2,
     .Reader = NextLayer2Picture},
};

}  // namespace

std::span<const TFacts> Rows() { return kRows; }

}  // namespace pictures::next
