#include "pictures.h"

#include <algorithm>
#include <cctype>

#include "families.h"

namespace pictures {
namespace {

using std::string_view_literals::operator""sv;

// The types and names of each format. .gsc, .mc4, .chr$, .53c and .sl2 are
// not RECOIL's; .chr$ and .53c are other names of .ch$ and .atr, so they
// share those types. No *.img type of ours: that name is a disk image's.
constexpr std::string_view kGsc[] = {"image/x-gsc"}, kGscNames[] = {"gsc", "img"};
constexpr std::string_view kMlt[] = {"image/x-mlt"}, kMltNames[] = {"mlt"};
constexpr std::string_view kMc[] = {"image/x-mc"}, kMcNames[] = {"mc"};
constexpr std::string_view kIfl[] = {"image/x-ifl"}, kIflNames[] = {"ifl"};
constexpr std::string_view kMc4[] = {"image/x-mc4"}, kMc4Names[] = {"mc4"};
constexpr std::string_view kMg[] = {"image/x-mg1", "image/x-mg2", "image/x-mg4",
                                    "image/x-mg8"},
                           kMgNames[] = {"mg1", "mg2", "mg4", "mg8"},
                           kMgSignatures[] = {"MGH\x01"sv};
constexpr std::string_view kBsc[] = {"image/x-bsc"}, kBscNames[] = {"bsc"};
constexpr std::string_view kBmc4[] = {"image/x-bmc4"}, kBmc4Names[] = {"bmc4"};
constexpr std::string_view k3[] = {"image/x-3"}, k3Names[] = {"3"};
constexpr std::string_view kAtr[] = {"image/x-atr"}, kAtrNames[] = {"atr", "53c"};
constexpr std::string_view kHlr[] = {"image/x-hlr"}, kHlrNames[] = {"hlr"};
constexpr std::string_view kHrg[] = {"image/x-hrg"}, kHrgNames[] = {"hrg"};
constexpr std::string_view kNxi[] = {"image/x-nxi"}, kNxiNames[] = {"nxi"};
constexpr std::string_view kSl2[] = {"image/x-sl2"}, kSl2Names[] = {"sl2"};
constexpr std::string_view kChr[] = {"image/x-ch$"}, kChrNames[] = {"ch$", "chr$"},
                           kChrSignatures[] = {"chr$", "CHR$"};
constexpr std::string_view kBsp[] = {"image/x-bsp"}, kBspNames[] = {"bsp"},
                           kBspSignatures[] = {"bsp"};

constexpr TFacts kFormats[] = {
    {TFormat::Gigascreen, "gsc", "ZX Spectrum gigascreen", kGsc, kGscNames, {}},
    {TFormat::Multicolour1,
     "mlt",
     "ZX Spectrum multicolour picture",
     kMlt,
     kMltNames,
     {}},
    {TFormat::Multicolour1Rows,
     "mc",
     "ZX Spectrum multicolour picture",
     kMc,
     kMcNames,
     {}},
    {TFormat::Multicolour2,
     "ifl",
     "ZX Spectrum multicolour picture",
     kIfl,
     kIflNames,
     {}},
    {TFormat::Multicolour4,
     "mc4",
     "ZX Spectrum multicolour picture",
     kMc4,
     kMc4Names,
     {}},
    {TFormat::MultiArtist, "mg", "ZX Spectrum MultiArtist picture", kMg, kMgNames,
     kMgSignatures},
    {TFormat::BorderScreen, "bsc", "ZX Spectrum border screen", kBsc, kBscNames, {}},
    {TFormat::BorderMulticolour4,
     "bmc4",
     "ZX Spectrum border screen",
     kBmc4,
     kBmc4Names,
     {}},
    {TFormat::Tricolour, "3", "ZX Spectrum tricolour picture", k3, k3Names, {}},
    {TFormat::Attributes, "atr", "ZX Spectrum attribute picture", kAtr, kAtrNames, {}},
    {TFormat::LowResGigascreen, "hlr", "ZX Spectrum gigascreen", kHlr, kHlrNames, {}},
    {TFormat::TimexHiResGigascreen,
     "hrg",
     "ZX Spectrum Timex gigascreen",
     kHrg,
     kHrgNames,
     {}},
    {TFormat::NextImage, "nxi", "ZX Spectrum Next picture", kNxi, kNxiNames, {}},
    {TFormat::NextLayer2, "sl2", "ZX Spectrum Next picture", kSl2, kSl2Names, {}},
    {TFormat::Characters, "chr", "ZX Spectrum CHR$ picture", kChr, kChrNames,
     kChrSignatures},
    {TFormat::TrefiBorderScreen, "bsp", "ZX Spectrum border screen", kBsp, kBspNames,
     kBspSignatures},
};

bool StartsWith(std::span<const std::uint8_t> Head, std::string_view Signature) {
  return Head.size() >= Signature.size() &&
         std::equal(
             Signature.begin(), Signature.end(), Head.begin(),
             [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string Lower(std::string_view Text) {
  std::string lower(Text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

TPalette OurPalette() {
  TPalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = screen_picture::StandardColour(static_cast<unsigned>(i));
  return palette;
}

std::optional<TFormat> FormatNamed(std::string_view FileName) {
  const auto dot = FileName.rfind('.');
  const auto slash = FileName.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::nullopt;
  return FormatOfExtension(FileName.substr(dot + 1));
}

std::optional<TFormat> FormatOfExtension(std::string_view Extension) {
  const std::string extension = Lower(Extension);
  for (const TFacts& facts : kFormats)
    for (const std::string_view name : facts.Extensions)
      if (extension == name) return facts.Format;
  return std::nullopt;
}

std::optional<TFormat> FormatSigned(std::span<const std::uint8_t> Head) {
  for (const TFacts& facts : kFormats)
    for (const std::string_view signature : facts.Signatures)
      if (StartsWith(Head, signature)) return facts.Format;
  return std::nullopt;
}

std::span<const TFacts> AllFormats() { return kFormats; }

const TFacts& FactsOf(TFormat Format) {
  for (const TFacts& facts : kFormats)
    if (facts.Format == Format) return facts;
  return kFormats[0];  // every format has its entry
}

std::size_t LargestFile(TFormat Format) {
  switch (Format) {
    case TFormat::Gigascreen:
      return 13824;
    case TFormat::Multicolour1:
    case TFormat::Multicolour1Rows:
      return 12288;
    case TFormat::Multicolour2:
      return 9216;
    case TFormat::Multicolour4:
      return 7680;
    case TFormat::MultiArtist:
      return 19456;
    case TFormat::BorderScreen:
      return 11136;
    case TFormat::BorderMulticolour4:
      return 11904;
    case TFormat::Tricolour:
      return 18432;
    case TFormat::Attributes:
      return 768;
    case TFormat::LowResGigascreen:
      return 1628;
    case TFormat::TimexHiResGigascreen:
      return 24578;
    case TFormat::NextImage:
      return 49664;
    case TFormat::NextLayer2:
      return 82432;
    case TFormat::Characters:
      return 7 + 255 * 255 * 18;
    case TFormat::TrefiBorderScreen:
      return 160 << 10;  // two screens and two borders in runs of a pixel pair each
  }
  return 0;
}

bool MayHaveSize(TFormat Format, std::size_t Size) {
  switch (Format) {
    case TFormat::MultiArtist:
      return Size == 19456 || Size == 18688 || Size == 15616 || Size == 14080;
    case TFormat::NextImage:
      return Size == 49152 || Size == 49664;
    case TFormat::NextLayer2: {
      constexpr std::size_t kLengths[] = {49152, 49280, 49408, 49664, 81920,
                                          81936, 81952, 82176, 82432};
      return std::find(std::begin(kLengths), std::end(kLengths), Size) !=
             std::end(kLengths);
    }
    case TFormat::Characters:
    case TFormat::TrefiBorderScreen:
      return Size <= LargestFile(Format);  // their headers say how long
    default:
      return Size == LargestFile(Format);
  }
}

std::optional<TPicture> PictureOf(TFormat Format, std::span<const std::uint8_t> Bytes,
                                  const TPalette& Palette, std::string& Why) {
  switch (Format) {
    case TFormat::Gigascreen:
      return GigascreenPicture(Bytes, Palette, Why);
    case TFormat::Multicolour1:
      return MulticolourPicture(Bytes, 1, false, Palette, Why);
    case TFormat::Multicolour1Rows:
      return MulticolourPicture(Bytes, 1, true, Palette, Why);
    case TFormat::Multicolour2:
      return MulticolourPicture(Bytes, 2, false, Palette, Why);
    case TFormat::Multicolour4:
      return MulticolourPicture(Bytes, 4, false, Palette, Why);
    case TFormat::MultiArtist:
      return MultiArtistPicture(Bytes, Palette, Why);
    case TFormat::BorderScreen:
      return BorderScreenPicture(Bytes, 8, Palette, Why);
    case TFormat::BorderMulticolour4:
      return BorderScreenPicture(Bytes, 4, Palette, Why);
    case TFormat::Tricolour:
      return TricolourPicture(Bytes, Palette, Why);
    case TFormat::Attributes:
      return AttributesPicture(Bytes, Palette, Why);
    case TFormat::LowResGigascreen:
      return LowResGigascreenPicture(Bytes, Palette, Why);
    case TFormat::TimexHiResGigascreen:
      return TimexHiResGigascreenPicture(Bytes, Palette, Why);
    case TFormat::NextImage:
      return NextImagePicture(Bytes, Why);
    case TFormat::NextLayer2:
      return NextLayer2Picture(Bytes, Why);
    case TFormat::Characters:
      return CharactersPicture(Bytes, Palette, Why);
    case TFormat::TrefiBorderScreen:
      return TrefiBorderScreenPicture(Bytes, Palette, Why);
  }
  return std::nullopt;
}

bool HasLength(TBytes Bytes, std::size_t Length, std::string_view Name,
               std::string& Why) {
  if (Bytes.size() == Length) return true;
  Why = std::string(Name) + " of " + std::to_string(Bytes.size()) + " bytes, not " +
        std::to_string(Length);
  return false;
}

}  // namespace pictures
