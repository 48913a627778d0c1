// Tricolour (.3): three bitmaps, red, green and blue, shown in turn;
// attribute art (.atr, .53c): attributes alone, over a checkerboard; and
// CHR$ (.ch$, .chr$): a picture of character cells of any size.
#include <array>

#include "format_families.h"
#include "frames.h"

namespace pictures::small_formats {
namespace {

// .3: red, green and blue bitmaps.
constexpr std::size_t kTricolour[] = {3 * kBitmapBytes};  // 18432
// .atr, .53c: the attributes alone.
constexpr std::size_t kAttributes[] = {screen::kAttributeBytes};  // 768
// CHR$: "chr$", the width and height in cells, the colour type, then each
// cell's 8 rows and attribute, once or twice (two screens).
constexpr std::size_t kChrHeader = 7, kChrCell = 9;
constexpr std::size_t kLargestChr = kChrHeader + 255 * 255 * 2 * kChrCell;

constexpr unsigned kBrightBlue = 9, kBrightRed = 10, kBrightGreen = 12;

bool Set(TBitmap Bitmap, int X, int Y) {
  return Bitmap[ScreenRowOffset(Y) + static_cast<std::size_t>(X / 8)] >> (7 - X % 8) & 1;
}

// Each bitmap lights its own channel in the bright colour of its name: the
// three frames add up to the colour the eye sees.
std::optional<TPicture> TricolourPicture(TBytes Bytes, const TPalette& Palette,
                                         std::string& Why) {
  if (!HasLength(Bytes, kTricolour[0], "a tricolour picture", Why)) return std::nullopt;
  const std::uint32_t lit[3] = {Palette[kBrightRed] & 0xFF0000,
                                Palette[kBrightGreen] & 0x00FF00,
                                Palette[kBrightBlue] & 0x0000FF};
  TPicture picture = screen_picture::Blank(screen::kWidth, screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x) {
      std::uint32_t rgb = 0;
      for (std::size_t frame = 0; frame < 3; ++frame)
        if (Set(BitmapAt(Bytes, frame * kBitmapBytes), x, y)) rgb |= lit[frame];
      picture.Pixels[static_cast<std::size_t>(y * screen::kWidth + x)] = rgb;
    }
  return picture;
}

// The checkerboard's odd pixels are ink, its even ones paper.
std::optional<TPicture> AttributesPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  if (!HasLength(Bytes, kAttributes[0], "attribute art", Why)) return std::nullopt;
  const TAttributeMap map = AttributesOfStrips(Bytes, 8);
  TFrame frame = BlankFrame(screen::kWidth, screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x) {
      const std::uint8_t attribute =
          map[static_cast<std::size_t>(y * kCellColumns + x / 8)];
      frame.At(x, y) = (x + y) % 2 ? InkOf(attribute) : PaperOf(attribute);
    }
  return Drawn(frame, Palette);
}

// CHR$: "chr$" (or "CHR$"), the width and height in cells, then each
// cell in reading order: its 8 pixel rows and its attribute (colour type
// 9), or those twice, for two screens shown in turn (type 18). Type 8, the
// rows without colours, is left alone, as ZX-Art leaves it.
std::optional<TPicture> CharactersPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why);

// .chr$ is not RECOIL's: another name of .ch$, so of its type. Its reader
// takes "chr$" in any case.
constexpr std::string_view kChr[] = {"image/x-ch$"}, kChrNames[] = {"ch$", "chr$"},
                           kChrSignatures[] = {"chr$", "CHR$"};
constexpr TFacts kCharactersRow{.Key = "chr",
                                .Description = "ZX Spectrum CHR$ picture",
                                .MimeTypes = kChr,
                                .Extensions = kChrNames,
                                .Signatures = kChrSignatures,
                                .SignedInAnyCase = true,
                                .HeaderSaysUpTo = kLargestChr,
                                .Reader = CharactersPicture};

std::optional<TPicture> CharactersPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why) {
  constexpr std::size_t kHeader = kChrHeader, kCell = kChrCell;
  if (Bytes.size() < kHeader || !HasSignatureOf(kCharactersRow, Bytes)) {
    Why = "no CHR$ header (\"chr$\")";
    return std::nullopt;
  }
  const int columns = Bytes[4], rows = Bytes[5], type = Bytes[6];
  if (type != 9 && type != 18) {
    Why = "a CHR$ of colour type " + std::to_string(type) + ", not 9 or 18";
    return std::nullopt;
  }
  if (columns == 0 || rows == 0) {
    Why = "a CHR$ of no cells";
    return std::nullopt;
  }
  const std::size_t screens = type == 18 ? 2 : 1;
  const std::size_t cells =
      static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (!HasLength(Bytes, kHeader + cells * screens * kCell, "a CHR$ picture", Why))
    return std::nullopt;
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < screens; ++screen) {
    frames[screen] = BlankFrame(columns * 8, rows * 8);
    for (std::size_t cell = 0; cell < cells; ++cell) {
      const TBytes own =
          Bytes.subspan(kHeader + (cell * screens + screen) * kCell, kCell);
      const int x0 = static_cast<int>(cell % static_cast<std::size_t>(columns)) * 8,
                y0 = static_cast<int>(cell / static_cast<std::size_t>(columns)) * 8;
      for (int line = 0; line < 8; ++line)
        for (int bit = 0; bit < 8; ++bit)
          frames[screen].At(x0 + bit, y0 + line) =
              own[static_cast<std::size_t>(line)] >> (7 - bit) & 1 ? InkOf(own[8])
                                                                   : PaperOf(own[8]);
    }
  }
  return screens == 2 ? Blended(frames[0], frames[1], Palette)
                      : Drawn(frames[0], Palette);
}

// .53c is not RECOIL's: another name of .atr, so of its type.
constexpr std::string_view k3[] = {"image/x-3"}, k3Names[] = {"3"};
constexpr std::string_view kAtr[] = {"image/x-atr"}, kAtrNames[] = {"atr", "53c"};

constexpr TFacts kRows[] = {
    {.Key = "3",
     .Description = "ZX Spectrum tricolour picture",
     .MimeTypes = k3,
     .Extensions = k3Names,
     .Lengths = kTricolour,
     .Reader = TricolourPicture},
    {.Key = "atr",
     .Description = "ZX Spectrum attribute picture",
     .MimeTypes = kAtr,
     .Extensions = kAtrNames,
     .Lengths = kAttributes,
     .Reader = AttributesPicture},
    kCharactersRow,
};

}  // namespace

std::span<const TFacts> Rows() { return kRows; }

}  // namespace pictures::small_formats
