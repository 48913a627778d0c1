// Border screens (.bsc, .bmc4): a screen, then its border drawn in blocks
// of 8 pixels by 1 row, two to a byte (bits 0-2 the left block's colour,
// bits 3-5 the right's), row by row over the whole 384 x 304 picture but
// for the screen's place, 64 pixels in from the left and from the top.
// Trefi's .bsp: one screen or two shown in turn, each with a border of
// one colour or drawn in runs.
#include <algorithm>
#include <array>
#include <utility>

#include "format_families.h"
#include "frames.h"

namespace pictures::border_screens {
namespace {

using screen::kAttributeBytes;

// 384 x 304 with the screen 64 pixels in from the left and the top; the
// border in blocks of 8 x 1, two to a byte.
constexpr int kWidth = 384, kHeight = 304, kLeft = 64, kTop = 64;
constexpr std::size_t kBorderBytes = static_cast<std::size_t>(
    (kWidth * (kHeight - screen::kHeight) + (kWidth - screen::kWidth) * screen::kHeight) /
    16);  // 4224
// The screen's attributes: a cell's (8 x 8), or two a cell (8 x 4).
constexpr std::size_t BorderScreenAttributes(int StripHeight) {
  return StripHeight == 8 ? kAttributeBytes : 2 * kAttributeBytes;
}
constexpr std::size_t BorderScreen(int StripHeight) {
  return kBitmapBytes + BorderScreenAttributes(StripHeight) + kBorderBytes;
}
constexpr std::size_t kBorderScreen[] = {BorderScreen(8)},
                      kBorderMulticolour4[] = {BorderScreen(4)};

// Trefi's .bsp: a header of 70 bytes, then its screens and borders; its
// flags say how many and how drawn. Two screens and two borders in runs of
// a pixel pair each are the most there can be.
constexpr std::size_t kBspHeader = 70;
constexpr std::size_t kLargestBsp = 160 << 10;

// .bmc4 keeps its attributes as two screens' worth: those of each cell's
// top four rows, then those of its bottom four.
TAttributeMap HalfCellAttributes(TBytes Attributes) {
  TAttributeMap map{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int column = 0; column < kCellColumns; ++column)
      map[static_cast<std::size_t>(y * kCellColumns + column)] =
          Attributes[static_cast<std::size_t>(y % 8 / 4) * screen::kAttributeBytes +
                     static_cast<std::size_t>(y / 8 * kCellColumns + column)];
  return map;
}

void DrawBorder(TBytes Border, TFrame& Frame) {
  int x = 0, y = 0;
  for (const std::uint8_t byte : Border) {
    for (const int colour : {byte & 7, byte >> 3 & 7}) {
      std::fill_n(&Frame.At(x, y), 8, static_cast<std::uint8_t>(colour));
      x += 8;
    }
    if (y >= kTop && y < kTop + screen::kHeight && x == kLeft) x += screen::kWidth;
    if (x >= kWidth) x = 0, ++y;
  }
}

TFrame WithScreen(TFrame Frame, const TFrame& Screen) {
  for (int y = 0; y < screen::kHeight; ++y)
    std::copy_n(Screen.Colours.begin() + y * screen::kWidth, screen::kWidth,
                &Frame.At(kLeft, kTop + y));
  return Frame;
}

// .bsp's border in runs, row by row over the picture but for the screen's
// place: each byte a colour (bits 0-2) and a length (bits 3-7): 0 to the
// end of the row's stretch, 1 the next byte's count, 2 twelve, more 13 and
// it; counts are of pairs of pixels. A run past the picture's end, a count
// missing, or runs that end before the border does (a cut file) are no
// border.
bool DrawRuns(TBytes Runs, TFrame& Frame, std::string& Why) {
  int x = 0, y = 0;
  for (std::size_t at = 0; at < Runs.size(); ++at) {
    const std::uint8_t colour = Runs[at] & 7;
    const int length = Runs[at] >> 3;
    if (length == 1 && at + 1 == Runs.size()) {
      Why = "a border run's count is missing";
      return false;
    }
    const bool toTheEnd = length == 0;
    int pixels = 2 * (length == 1 ? Runs[++at] : length == 2 ? 12 : length + 13);
    while (toTheEnd || pixels > 0) {
      if (y >= kHeight) {
        Why = "the border runs past the picture's end";
        return false;
      }
      Frame.At(x, y) = colour;
      ++x;
      const bool besideTheScreen = y >= kTop && y < kTop + screen::kHeight;
      const bool stretchEnds = (besideTheScreen && x == kLeft) || x == kWidth;
      if (besideTheScreen && x == kLeft) x += screen::kWidth;
      if (x == kWidth) x = 0, ++y;
      if (stretchEnds && toTheEnd) break;
      --pixels;
    }
  }
  if (y < kHeight) {
    Why = "the border runs end before the border does";
    return false;
  }
  return true;
}

TFrame OneColour(unsigned Colour) {
  TFrame frame = BlankFrame(kWidth, kHeight);
  std::fill(frame.Colours.begin(), frame.Colours.end(),
            static_cast<std::uint8_t>(Colour & 7));
  return frame;
}

// .bsp: "bsp", a byte of flags (bit 7: two screens, bit 6: borders in
// runs), a reserved byte, the borders' colours (bits 0-2 the first
// screen's, 3-5 the second's) where there are no runs, a title and an
// author; then, with two screens and runs, where the second screen's runs
// begin in the file (2 bytes); the screens; the runs of each.
std::optional<TPicture> TrefiBorderScreenPicture(TBytes Bytes, const TPalette& Palette,
                                                 std::string& Why);

constexpr std::string_view kBsp[] = {"image/x-bsp"}, kBspNames[] = {"bsp"},
                           kBspSignatures[] = {"bsp"};
constexpr TFacts kTrefiBorderScreenRow{.Key = "bsp",
                                       .Description = "ZX Spectrum border screen",
                                       .MimeTypes = kBsp,
                                       .Extensions = kBspNames,
                                       .Signatures = kBspSignatures,
                                       .HeaderSaysUpTo = kLargestBsp,
                                       .Reader = TrefiBorderScreenPicture};

std::optional<TPicture> TrefiBorderScreenPicture(TBytes Bytes, const TPalette& Palette,
                                                 std::string& Why) {
  if (Bytes.size() < kBspHeader || !HasSignatureOf(kTrefiBorderScreenRow, Bytes)) {
    Why = "no .bsp header (\"bsp\")";
    return std::nullopt;
  }
  const bool two = Bytes[3] & 0x80, runs = Bytes[3] & 0x40;
  const std::size_t screens = two ? 2 : 1;
  std::size_t at = kBspHeader, second = 0;
  if (runs && two) {
    if (Bytes.size() < at + 2) {
      Why = "a .bsp cut short in its header";
      return std::nullopt;
    }
    second = Bytes[at] | std::size_t{Bytes[at + 1]} << 8;
    at += 2;
  }
  const std::size_t bordersAt = at + screens * screen::kScreenBytes;
  if (runs ? Bytes.size() < bordersAt
           : !HasLength(Bytes, bordersAt, "a .bsp of one-colour borders", Why)) {
    if (runs) Why = "a .bsp cut short in its screens";
    return std::nullopt;
  }
  if (runs && two && (second < bordersAt || second > Bytes.size())) {
    Why = "a .bsp whose second border begins outside the file (" +
          std::to_string(second) + ")";
    return std::nullopt;
  }
  std::array<TFrame, 2> frames;
  for (std::size_t screen = 0; screen < screens; ++screen) {
    const std::size_t own = at + screen * screen::kScreenBytes;
    const TFrame inner = PlainScreen(Bytes, own);
    TFrame border = runs ? BlankFrame(kWidth, kHeight)
                         : OneColour(static_cast<unsigned>(Bytes[5]) >> (3 * screen));
    if (runs) {
      const std::size_t from = screen == 0 ? bordersAt : second;
      const std::size_t to = two && screen == 0 ? second : Bytes.size();
      if (!DrawRuns(Bytes.subspan(from, to - from), border, Why)) return std::nullopt;
    }
    frames[screen] = WithScreen(std::move(border), inner);
  }
  return two ? Blended(frames[0], frames[1], Palette) : Drawn(frames[0], Palette);
}

std::optional<TPicture> BorderScreenPicture(TBytes Bytes, int StripHeight,
                                            const TPalette& Palette, std::string& Why) {
  const std::size_t attributes = BorderScreenAttributes(StripHeight);
  if (!HasLength(Bytes, BorderScreen(StripHeight), "a border screen", Why))
    return std::nullopt;
  const TBytes own = Bytes.subspan(kBitmapBytes, attributes);
  const TFrame inner =
      Coloured(BitmapAt(Bytes, 0),
               StripHeight == 8 ? AttributesOfStrips(own, 8) : HalfCellAttributes(own));
  TFrame frame = BlankFrame(kWidth, kHeight);
  DrawBorder(Bytes.subspan(kBitmapBytes + attributes), frame);
  return Drawn(WithScreen(std::move(frame), inner), Palette);
}

// Each strip height's reader.
template <int StripHeight>
std::optional<TPicture> Of(TBytes Bytes, const TPalette& Palette, std::string& Why) {
  return BorderScreenPicture(Bytes, StripHeight, Palette, Why);
}

constexpr std::string_view kBsc[] = {"image/x-bsc"}, kBscNames[] = {"bsc"};
constexpr std::string_view kBmc4[] = {"image/x-bmc4"}, kBmc4Names[] = {"bmc4"};

constexpr TFacts kRows[] = {
    {.Key = "bsc",
     .Description = "ZX Spectrum border screen",
     .MimeTypes = kBsc,
     .Extensions = kBscNames,
     .Lengths = kBorderScreen,
     .Reader = Of<8>},
    {.Key = "bmc4",
     .Description = "ZX Spectrum border screen",
     .MimeTypes = kBmc4,
     .Extensions = kBmc4Names,
     .Lengths = kBorderMulticolour4,
     .Reader = Of<4>},
    kTrefiBorderScreenRow,
};

}  // namespace

std::span<const TFacts> Rows() { return kRows; }

}  // namespace pictures::border_screens
