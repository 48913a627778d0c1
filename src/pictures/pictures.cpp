#include "pictures.h"

#include <algorithm>
#include <cctype>

#include "families.h"

namespace pictures {
namespace {

struct TNamed {
  std::string_view Extension;
  TFormat Format;
};
constexpr TNamed kExtensions[] = {
    {"img", TFormat::Gigascreen},
    {"gsc", TFormat::Gigascreen},
    {"mlt", TFormat::Multicolour1},
    {"mc", TFormat::Multicolour1Rows},
    {"ifl", TFormat::Multicolour2},
    {"mc4", TFormat::Multicolour4},
    {"mg1", TFormat::MultiArtist},
    {"mg2", TFormat::MultiArtist},
    {"mg4", TFormat::MultiArtist},
    {"mg8", TFormat::MultiArtist},
    {"bsc", TFormat::BorderScreen},
    {"bmc4", TFormat::BorderMulticolour4},
    {"3", TFormat::Tricolour},
    {"atr", TFormat::Attributes},
    {"53c", TFormat::Attributes},
    {"hlr", TFormat::LowResGigascreen},
    {"hrg", TFormat::TimexHiResGigascreen},
    {"nxi", TFormat::NextImage},
    {"sl2", TFormat::NextLayer2},
    {"ch$", TFormat::Characters},
    {"chr$", TFormat::Characters},
    {"bsp", TFormat::TrefiBorderScreen},
};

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
  const std::string extension = Lower(FileName.substr(dot + 1));
  for (const auto& [name, format] : kExtensions)
    if (extension == name) return format;
  return std::nullopt;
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
