// libFuzzer target: the art scene's formats. The first byte picks the
// format (its row's place in pictures::AllFormats), the rest is the file. Any bytes give
// a picture of the format's size or a reason; a multicolour file (any bytes of its length
// are one) gives, pixel for pixel, the colours the format's placement rule gives, written
// here apart from the decoder's walk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pictures.h"
#include "support/screen_formula.h"

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

// Multicolour's rule: pixel (x, y) is the ink or the paper of the
// attribute of its 8 x Height strip.
void CheckMulticolour(const pictures::TPicture& Picture,
                      std::span<const std::uint8_t> File, int Height, bool RowsInOrder) {
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const std::size_t at = RowsInOrder ? static_cast<std::size_t>(y * 32 + x / 8)
                                         : formula::BitmapOffset(x, y);
      const bool ink = File[at] >> (7 - x % 8) & 1;
      const std::uint8_t attribute =
          File[formula::kBitmapBytes + static_cast<std::size_t>(y / Height * 32 + x / 8)];
      Check(Picture.At(x, y) ==
            (ink ? formula::Ink(attribute) : formula::Paper(attribute)));
    }
}

// A gigascreen's rule: each channel of pixel (x, y) is the two screens'
// colours of it, each as a plain screen shows it, seen in turn.
void CheckGigascreen(const pictures::TPicture& Picture,
                     std::span<const std::uint8_t> File) {
  const auto first = File.first(formula::kScreenBytes),
             second = File.subspan(formula::kScreenBytes);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const std::uint32_t a = *formula::PixelRGB(first, x, y),
                          b = *formula::PixelRGB(second, x, y);
      std::uint32_t seen = 0;
      for (const int shift : {16, 8, 0})
        seen |= std::uint32_t{pictures::LinearMean(static_cast<std::uint8_t>(a >> shift),
                                                   static_cast<std::uint8_t>(b >> shift))}
                << shift;
      Check(Picture.At(x, y) == seen);
    }
}

// Tricolour's rule: the three bitmaps, red, green and blue, each lights
// its channel fully where its pixel is set.
void CheckTricolour(const pictures::TPicture& Picture,
                    std::span<const std::uint8_t> File) {
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      std::uint32_t rgb = 0;
      for (std::size_t frame = 0; frame < 3; ++frame)
        if (File[frame * formula::kBitmapBytes + formula::BitmapOffset(x, y)] >>
                (7 - x % 8) &
            1)
          rgb |= 0xFF0000u >> (8 * frame);
      Check(Picture.At(x, y) == rgb);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto formats = pictures::AllFormats();  // the seeds' first byte: a row's place
  const pictures::TFacts& format = formats[data[0] % formats.size()];
  const std::string_view key = format.Key;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  std::string why;
  const auto picture = pictures::PictureOf(format, file, pictures::OurPalette(), why);
  Check(picture.has_value() == why.empty());
  if (!picture) return 0;
  Check(file.size() <= pictures::LargestFile(format));
  Check(picture->Width >= 8 && picture->Width <= 2040 && picture->Height >= 8 &&
        picture->Height <= 2040);  // CHR$ is 255 x 255 cells at most
  Check(picture->Pixels.size() ==
        static_cast<std::size_t>(picture->Width) *
            static_cast<std::size_t>(picture->Height / picture->RowsShown));
  if (key == "mlt") CheckMulticolour(*picture, file, 1, false);
  if (key == "mc") CheckMulticolour(*picture, file, 1, true);
  if (key == "ifl") CheckMulticolour(*picture, file, 2, false);
  if (key == "mc4") CheckMulticolour(*picture, file, 4, false);
  if (key == "gsc") CheckGigascreen(*picture, file);
  if (key == "3") CheckTricolour(*picture, file);
  // What the size alone says before a byte is read agrees with the picture.
  Check(pictures::MayHaveSize(format, file.size()));
  return 0;
}
