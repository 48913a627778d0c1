// Multicolour: the bitmap, then an attribute for every strip of 8 pixels by
// 1, 2 or 4 rows, in rows of 32 from the top (.mlt, .mc, .ifl, .mc4).
#include "format_families.h"
#include "frames.h"

namespace pictures::multicolour {
namespace {

constexpr std::size_t Length(int StripHeight) {
  return kBitmapBytes + StripAttributes(StripHeight);
}
constexpr std::size_t kEightByOne[] = {Length(1)}, kEightByTwo[] = {Length(2)},
                      kEightByFour[] = {Length(4)};

std::optional<TPicture> Picture(TBytes Bytes, int StripHeight, bool RowsInOrder,
                                const TPalette& Palette, std::string& Why) {
  if (!HasLength(
          Bytes, Length(StripHeight),
          "a multicolour picture of 8 x " + std::to_string(StripHeight) + " attributes",
          Why))
    return std::nullopt;
  return Drawn(
      Coloured(BitmapAt(Bytes, 0),
               AttributesOfStrips(Bytes.subspan(kBitmapBytes), StripHeight), RowsInOrder),
      Palette);
}

// Each strip height's reader; .mc keeps its bitmap in rows top to bottom.
template <int StripHeight, bool RowsInOrder = false>
std::optional<TPicture> Of(TBytes Bytes, const TPalette& Palette, std::string& Why) {
  return Picture(Bytes, StripHeight, RowsInOrder, Palette, Why);
}

constexpr std::string_view kMlt[] = {"image/x-mlt"}, kMltNames[] = {"mlt"};
constexpr std::string_view kMc[] = {"image/x-mc"}, kMcNames[] = {"mc"};
constexpr std::string_view kIfl[] = {"image/x-ifl"}, kIflNames[] = {"ifl"};
// .mc4 is not RECOIL's.
constexpr std::string_view kMc4[] = {"image/x-mc4"}, kMc4Names[] = {"mc4"};

constexpr TFacts kRows[] = {
    {.Key = "mlt",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMlt,
     .Extensions = kMltNames,
     .Lengths = kEightByOne,
     .Reader = Of<1>},
    {.Key = "mc",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMc,
     .Extensions = kMcNames,
     .Lengths = kEightByOne,
     .Reader = Of<1, true>},
    {.Key = "ifl",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kIfl,
     .Extensions = kIflNames,
     .Lengths = kEightByTwo,
     .Reader = Of<2>},
    {.Key = "mc4",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMc4,
     .Extensions = kMc4Names,
     .Lengths = kEightByFour,
     .Reader = Of<4>},
};

}  // namespace

std::span<const TFacts> Rows() { return kRows; }

}  // namespace pictures::multicolour
