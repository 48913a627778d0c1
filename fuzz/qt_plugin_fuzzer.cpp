// libFuzzer target: the Qt image plugin's handler on bytes in memory, as Qt
// calls it for nameless data and for a named screen: canRead, then read.
// The first input byte says which (odd: named); the rest is the file.
//
// The invariants are the format's, not the handler's own rule: looking
// takes nothing; a picture is always 256 x 192 and, pixel for pixel, the
// placement rule's picture of the bytes (or of those after a +3DOS header,
// when they start with its signature); a named file of a screen's length
// without that signature is always a screen; nameless bytes are one only
// at a screen file's exact length, or behind the signature.
#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "scr.h"
#include "support/screen_formula.h"

namespace {

void Require(bool Holds) {
  if (!Holds) std::abort();
}

bool Signed(std::span<const std::uint8_t> File) {
  return File.size() >= 9 && std::memcmp(File.data(), "PLUS3DOS\x1a", 9) == 0;
}

// The image is the placement rule's picture of Screen (its first 6912 bytes).
bool IsPictureOf(const QImage& Image, std::span<const std::uint8_t> Screen) {
  if (Image.width() != formula::kWidth || Image.height() != formula::kHeight)
    return false;
  if (Screen.size() < formula::kBitmapBytes) return false;
  const auto bytes = Screen.first(std::min(Screen.size(), formula::kScreenBytes));
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x)
      if ((Image.pixel(x, y) & 0xFFFFFFu) != *formula::PixelRGB(bytes, x, y))
        return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool named = data[0] & 1;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(file.data()),
                 static_cast<int>(file.size()));
  buffer.open(QIODevice::ReadOnly);
  ScrHandler handler(named);
  handler.setDevice(&buffer);
  const bool claimed = handler.canRead();
  Require(buffer.pos() == 0);  // looking takes nothing
  QImage image;
  const bool read = handler.read(&image);
  if (read) Require(IsPictureOf(image, Signed(file) ? file.subspan(128) : file));
  const bool screensLength = file.size() >= 6144 && file.size() <= 6976;
  if (named && screensLength && !Signed(file)) Require(claimed && read);
  if (!named && claimed && !Signed(file))
    Require(file.size() == 6144 || file.size() == 6912 || file.size() == 6976);
  return 0;
}
