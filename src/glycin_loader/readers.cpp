/*
 * Picks the reader for a MIME type: the screen type is compared first, and any other is looked up
 * among the art formats. The loader asks LargestFile before it reads, then hands the bytes to
 * PictureOf. No state is kept between calls.
 */
#include "readers.h"

#include <algorithm>

#include "pictures.h"

namespace glycin_loader {
namespace {

constexpr std::string_view kScreenType = screen::kMimeType;

// The art format a type names, if any.
const pictures::TFacts* ArtFormat(std::string_view MimeType) {
  // The first format that lists the type wins. The pointer is to the entry itself, so what
  // AllFormats returns must outlive its use.
  for (const pictures::TFacts& facts : pictures::AllFormats())
    if (std::ranges::find(facts.MimeTypes, MimeType) != facts.MimeTypes.end())
      return &facts;
  return nullptr;
}

}  // namespace

std::vector<std::string> MimeTypes() {
  std::vector<std::string> types{std::string(kScreenType)};
  for (const pictures::TFacts& facts : pictures::AllFormats())
    types.insert(types.end(), facts.MimeTypes.begin(), facts.MimeTypes.end());
  return types;
}

std::size_t LargestFile(std::string_view MimeType) {
  if (MimeType == kScreenType) return screen::kLargestFile;
  const auto* art = ArtFormat(MimeType);
  // Load takes 0 as its sign to refuse the type before it reads a byte.
  return art ? pictures::LargestFile(*art) : 0;
}

std::string FormatName(std::string_view MimeType) {
  if (MimeType == kScreenType) return std::string(screen::kFormatName);
  const auto* art = ArtFormat(MimeType);
  // An unknown type is its own name, so the answer has text to show even then.
  return art ? std::string(art->Description) : std::string(MimeType);
}

std::string TooLong(std::string_view MimeType) {
  const std::string what =
      MimeType == kScreenType ? "ZX Spectrum screen file" : FormatName(MimeType);
  return "Not a " + what + ": more than " + std::to_string(LargestFile(MimeType)) +
         " bytes";
}

std::optional<screen_picture::TPicture> PictureOf(std::string_view MimeType,
                                                  std::span<const std::uint8_t> Bytes,
                                                  std::string& Why) {
  if (MimeType == kScreenType) {
    const auto screen = screen::ScreenOf(Bytes);
    if (screen) return screen_picture::Decode(*screen);
    Why = "Not a ZX Spectrum screen file: " + std::to_string(Bytes.size()) +
          " bytes, which is no screen's length";
    return std::nullopt;
  }
  const auto* art = ArtFormat(MimeType);
  if (!art) {
    Why = "Not a type this loader reads: " + std::string(MimeType);
    return std::nullopt;
  }
  // The format's reader gives its reason in a string of its own, so that the format's description
  // can go before it; Why is left untouched on success.
  std::string why;
  auto picture = pictures::PictureOf(*art, Bytes, pictures::OurPalette(), why);
  if (!picture) Why = "Not a " + std::string(art->Description) + ": " + why;
  return picture;
}

std::string Configuration(std::string_view Exec) {
  std::string configuration;
  // The groups follow the order of MimeTypes, the screen's first, each closed by a blank line.
  for (const std::string& type : MimeTypes())
    configuration += "[loader:" + type + "]\nExec = " + std::string(Exec) + "\n\n";
  return configuration;
}

}  // namespace glycin_loader
