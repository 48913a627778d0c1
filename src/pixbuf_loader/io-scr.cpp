// GdkPixbuf loader module for ZX Spectrum screen files: what it reads. The
// decoding is the shared core's; the entry points are module.cpp's.
#include <string>
#include <vector>

#include "module.h"
#include "screen_picture.h"

namespace {

// The lengths a screen file has, for the refusal's message: the plain
// range, then the exact lengths above it ("6144 to 6976, 12288, 12289,
// 12352 or 12353").
std::string ScreenLengths() {
  constexpr std::size_t kPlainUpTo = screen::kScreenBytes + screen::kPaletteBytes;
  std::vector<std::size_t> larger;
  for (const std::size_t length : screen::kScreenFileLengths)
    if (length > kPlainUpTo) larger.push_back(length);
  std::string lengths =
      std::to_string(screen::kSmallestScreen) + " to " + std::to_string(kPlainUpTo);
  for (std::size_t i = 0; i < larger.size(); ++i)
    lengths += (i + 1 == larger.size() ? " or " : ", ") + std::to_string(larger[i]);
  return lengths;
}

std::string NotAScreen(std::size_t Size, bool More, const std::string&) {
  return "Not a ZX Spectrum screen file: " + std::string(More ? "more than " : "") +
         std::to_string(Size) + " bytes, where a screen has " + ScreenLengths() +
         ", or those behind a +3DOS header";
}

std::optional<screen_picture::TPicture> ScreenPicture(std::span<const std::uint8_t> Bytes,
                                                      std::string&) {
  const auto screen = screen::ScreenOf(Bytes);
  if (!screen) return std::nullopt;
  return screen_picture::Decode(*screen);
}

}  // namespace

const module::TModule& module::ThisModule() {
  // No header, so no signature: the format is found by its MIME type, which
  // the file's name gives.
  static const TModule screens{"zx-spectrum-screen",
                               std::string(screen::kFormatName),
                               {std::string(screen::kMimeType)},
                               {"scr"},
                               {},
                               screen::kLargestFile,
                               NotAScreen,
                               ScreenPicture};
  return screens;
}
