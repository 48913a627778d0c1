#include "pictures.h"

#include <algorithm>
#include <cctype>

#include "families.h"
#include "layouts.h"

namespace pictures {
namespace {

using std::string_view_literals::operator""sv;

// The types and names of each format. .gsc, .mc4, .chr$, .53c and .sl2 are
// not RECOIL's; .chr$ and .53c are other names of .ch$ and .atr, so they
// share those types. No *.img type of ours: that name is a disk image's.
constexpr std::string_view kGsc[] = {"image/x-gsc"}, kGscNames[] = {"gsc", "img"},
                           kImgTypes[] = {"application/x-raw-disk-image",
                                          "application/vnd.efi.img", "image/x-img"};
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

using namespace layouts;

// The lengths of the formats of one length.
constexpr std::size_t kGigascreenLengths[] = {kGigascreen},
                      kMultiColour1Lengths[] = {Multicolour(1)},
                      kMultiColour2Lengths[] = {Multicolour(2)},
                      kMultiColour4Lengths[] = {Multicolour(4)},
                      kBorderScreenLengths[] = {BorderScreen(8)},
                      kBorderMulticolour4Lengths[] = {BorderScreen(4)},
                      kTricolourLengths[] = {kTricolour},
                      kAttributesLengths[] = {kAttributes},
                      kLowResGigascreenLengths[] = {kLowResGigascreen},
                      kTimexHiResGigascreenLengths[] = {kTimexHiResGigascreen};

// Each format's row. A reader that draws several formats is told which;
// the Next's pictures bring their own palette, or take the Next's.
constexpr TFacts kFormats[] = {
    {.Format = TFormat::Gigascreen,
     .Key = "gsc",
     .Description = "ZX Spectrum gigascreen",
     .MimeTypes = kGsc,
     .Extensions = kGscNames,
     .AlsoTypedAs = kImgTypes,
     .Lengths = kGigascreenLengths,
     .Reader = GigascreenPicture},
    {.Format = TFormat::Multicolour1,
     .Key = "mlt",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMlt,
     .Extensions = kMltNames,
     .Lengths = kMultiColour1Lengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return MulticolourPicture(Bytes, 1, false, Palette, Why);
         }},
    {.Format = TFormat::Multicolour1Rows,
     .Key = "mc",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMc,
     .Extensions = kMcNames,
     .Lengths = kMultiColour1Lengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return MulticolourPicture(Bytes, 1, true, Palette, Why);
         }},
    {.Format = TFormat::Multicolour2,
     .Key = "ifl",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kIfl,
     .Extensions = kIflNames,
     .Lengths = kMultiColour2Lengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return MulticolourPicture(Bytes, 2, false, Palette, Why);
         }},
    {.Format = TFormat::Multicolour4,
     .Key = "mc4",
     .Description = "ZX Spectrum multicolour picture",
     .MimeTypes = kMc4,
     .Extensions = kMc4Names,
     .Lengths = kMultiColour4Lengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return MulticolourPicture(Bytes, 4, false, Palette, Why);
         }},
    {.Format = TFormat::MultiArtist,
     .Key = "mg",
     .Description = "ZX Spectrum MultiArtist picture",
     .MimeTypes = kMg,
     .Extensions = kMgNames,
     .Signatures = kMgSignatures,
     .Lengths = kMultiArtist,
     .Reader = MultiArtistPicture},
    {.Format = TFormat::BorderScreen,
     .Key = "bsc",
     .Description = "ZX Spectrum border screen",
     .MimeTypes = kBsc,
     .Extensions = kBscNames,
     .Lengths = kBorderScreenLengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return BorderScreenPicture(Bytes, 8, Palette, Why);
         }},
    {.Format = TFormat::BorderMulticolour4,
     .Key = "bmc4",
     .Description = "ZX Spectrum border screen",
     .MimeTypes = kBmc4,
     .Extensions = kBmc4Names,
     .Lengths = kBorderMulticolour4Lengths,
     .Reader =
         [](TBytes Bytes, const TPalette& Palette, std::string& Why) {
           return BorderScreenPicture(Bytes, 4, Palette, Why);
         }},
    {.Format = TFormat::Tricolour,
     .Key = "3",
     .Description = "ZX Spectrum tricolour picture",
     .MimeTypes = k3,
     .Extensions = k3Names,
     .Lengths = kTricolourLengths,
     .Reader = TricolourPicture},
    {.Format = TFormat::Attributes,
     .Key = "atr",
     .Description = "ZX Spectrum attribute picture",
     .MimeTypes = kAtr,
     .Extensions = kAtrNames,
     .Lengths = kAttributesLengths,
     .Reader = AttributesPicture},
    {.Format = TFormat::LowResGigascreen,
     .Key = "hlr",
     .Description = "ZX Spectrum gigascreen",
     .MimeTypes = kHlr,
     .Extensions = kHlrNames,
     .Lengths = kLowResGigascreenLengths,
     .Reader = LowResGigascreenPicture},
    {.Format = TFormat::TimexHiResGigascreen,
     .Key = "hrg",
     .Description = "ZX Spectrum Timex gigascreen",
     .MimeTypes = kHrg,
     .Extensions = kHrgNames,
     .Lengths = kTimexHiResGigascreenLengths,
     .Reader = TimexHiResGigascreenPicture},
    {.Format = TFormat::NextImage,
     .Key = "nxi",
     .Description = "ZX Spectrum Next picture",
     .MimeTypes = kNxi,
     .Extensions = kNxiNames,
     .Lengths = kNextImage,
     .Reader = [](TBytes Bytes, const TPalette&,
                  std::string& Why) { return NextImagePicture(Bytes, Why); }},
    {.Format = TFormat::NextLayer2,
     .Key = "sl2",
     .Description = "ZX Spectrum Next picture",
     .MimeTypes = kSl2,
     .Extensions = kSl2Names,
     .Lengths = kNextLayer2,
     .Reader = [](TBytes Bytes, const TPalette&,
                  std::string& Why) { return NextLayer2Picture(Bytes, Why); }},
    {.Format = TFormat::Characters,
     .Key = "chr",
     .Description = "ZX Spectrum CHR$ picture",
     .MimeTypes = kChr,
     .Extensions = kChrNames,
     .Signatures = kChrSignatures,
     .SignedInAnyCase = true,
     .HeaderSaysUpTo = kLargestChr,
     .Reader = CharactersPicture},
    {.Format = TFormat::TrefiBorderScreen,
     .Key = "bsp",
     .Description = "ZX Spectrum border screen",
     .MimeTypes = kBsp,
     .Extensions = kBspNames,
     .Signatures = kBspSignatures,
     .HeaderSaysUpTo = kLargestBsp,
     .Reader = TrefiBorderScreenPicture},
};

std::uint8_t Folded(std::uint8_t Byte, bool AnyCase) {
  return AnyCase ? static_cast<std::uint8_t>(std::tolower(Byte)) : Byte;
}

bool StartsWith(std::span<const std::uint8_t> Head, std::string_view Signature,
                bool AnyCase) {
  return Head.size() >= Signature.size() &&
         std::equal(Signature.begin(), Signature.end(), Head.begin(),
                    [AnyCase](char a, std::uint8_t b) {
                      return Folded(static_cast<std::uint8_t>(a), AnyCase) ==
                             Folded(b, AnyCase);
                    });
}

bool Signed(const TFacts& Facts, std::span<const std::uint8_t> Head) {
  return std::ranges::any_of(Facts.Signatures, [&](std::string_view Signature) {
    return StartsWith(Head, Signature, Facts.SignedInAnyCase);
  });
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
    if (Signed(facts, Head)) return facts.Format;
  return std::nullopt;
}

std::span<const TFacts> AllFormats() { return kFormats; }

const TFacts& FactsOf(TFormat Format) {
  for (const TFacts& facts : kFormats)
    if (facts.Format == Format) return facts;
  return kFormats[0];  // every format has its entry
}

std::size_t LargestFile(TFormat Format) {
  const TFacts& facts = FactsOf(Format);
  if (facts.Lengths.empty()) return facts.HeaderSaysUpTo;
  return *std::ranges::max_element(facts.Lengths);
}

bool MayHaveSize(TFormat Format, std::size_t Size) {
  const TFacts& facts = FactsOf(Format);
  if (facts.Lengths.empty()) return Size <= facts.HeaderSaysUpTo;
  return std::ranges::find(facts.Lengths, Size) != facts.Lengths.end();
}

std::optional<TPicture> PictureOf(TFormat Format, std::span<const std::uint8_t> Bytes,
                                  const TPalette& Palette, std::string& Why) {
  return FactsOf(Format).Reader(Bytes, Palette, Why);
}

bool HasSignatureOf(TFormat Format, TBytes Bytes) {
  return Signed(FactsOf(Format), Bytes);
}

bool HasLength(TBytes Bytes, std::size_t Length, std::string_view Name,
               std::string& Why) {
  if (Bytes.size() == Length) return true;
  Why = std::string(Name) + " of " + std::to_string(Bytes.size()) + " bytes, not " +
        std::to_string(Length);
  return false;
}

}  // namespace pictures
