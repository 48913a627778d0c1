// libFuzzer target: the Qt image plugin's handler on bytes in memory, as Qt
// calls it for nameless data and for a named screen: canRead, then read.
// The first input byte says which (odd: named); the rest is the file.
//
// The invariants are the format's, not the handler's own rule: looking
// takes nothing; a picture is, pixel for pixel, the picture of the layout
// that the bytes' length gives (of those after a +3DOS header, when they
// start with its signature), written out by the tests' own rule; a named
// file of a layout's length without that signature is always a screen;
// nameless bytes are one only at a screen file's exact length, or behind
// the signature.
#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "scr.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"

namespace {

void Require(bool Holds) {
  if (!Holds) std::abort();
}

bool LayoutsLength(std::size_t Size) { return formula::LayoutWidth(Size) != 0; }

// The lengths screen files are saved at.
bool ExactLength(std::size_t Size) {
  return Size == 6144 || Size == 6912 || Size == 6976 ||
         (LayoutsLength(Size) && Size > 6976);
}

// The image is the picture of Screen's layout.
bool IsPictureOf(const QImage& Image, std::span<const std::uint8_t> Screen) {
  if (!LayoutsLength(Screen.size())) return false;
  const formula::LayoutPicture picture = formula::PictureOfLayout(Screen);
  if (Image.width() != picture.width || Image.height() != picture.height) return false;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if ((Image.pixel(x, y) & 0xFFFFFFu) != picture.pixel(x, y)) return false;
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
  if (read)
    Require(IsPictureOf(image, plus3dos::Signed(file) ? file.subspan(128) : file));
  if (named && LayoutsLength(file.size()) && !plus3dos::Signed(file))
    Require(claimed && read);
  if (!named && claimed && !plus3dos::Signed(file)) Require(ExactLength(file.size()));
  return 0;
}
