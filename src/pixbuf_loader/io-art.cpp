// GdkPixbuf loader modules for the Spectrum art scene's formats: what one
// reads, the format whose key it is built with (SCRKIV_ART_FORMAT). Most of
// the formats have no header and share lengths (.mlt and .mc are both
// 12288 bytes), and a module sees only the bytes, so each format is a
// module of its own, found by the type the file's name gives.
#include <algorithm>
#include <string>

#include "module.h"
#include "pictures.h"

namespace {

// The build gives a module only a key that a row has.
const pictures::TFacts& Facts() { return *pictures::FormatKeyed(SCRKIV_ART_FORMAT); }

std::vector<std::string> Strings(std::span<const std::string_view> Views) {
  return {Views.begin(), Views.end()};
}

// A disk image's name is *.img: that name is left to disk images, and a
// gigascreen so named is not read through GdkPixbuf (the thumbnailer draws
// it, from its size).
std::vector<std::string> Extensions() {
  auto extensions = Strings(Facts().Extensions);
  std::erase(extensions, "img");
  return extensions;
}

std::string NotOfTheFormat(std::size_t Size, bool More, const std::string& Why) {
  const std::string what = "Not a " + std::string(Facts().Description) + ": ";
  if (More) return what + "more than " + std::to_string(Size) + " bytes";
  return what + Why;
}

std::optional<screen_picture::TPicture> ArtPicture(std::span<const std::uint8_t> Bytes,
                                                   std::string& Why) {
  return pictures::PictureOf(Facts(), Bytes, pictures::OurPalette(), Why);
}

}  // namespace

const module::TModule& module::ThisModule() {
  static const TModule art{"zx-spectrum-" + std::string(Facts().Key),
                           std::string(Facts().Description),
                           Strings(Facts().MimeTypes),
                           Extensions(),
                           Strings(Facts().Signatures),
                           pictures::LargestFile(Facts()),
                           NotOfTheFormat,
                           ArtPicture};
  return art;
}
