// libFuzzer target: the Qt image plugin's handler on bytes in memory, as Qt
// calls it for nameless data and for a named screen: canRead, then read.
// The first input byte says which (odd: named); the rest is the file.
#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "scr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool named = data[0] & 1;
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  buffer.open(QIODevice::ReadOnly);
  ScrHandler handler(named);
  handler.setDevice(&buffer);
  const bool claimed = handler.canRead();
  // Looking takes nothing: the next reader starts at the first byte.
  if (buffer.pos() != 0) std::abort();
  QImage image;
  const bool read = handler.read(&image);
  // Read exactly when claimed, and then always the whole picture.
  if (read != claimed) std::abort();
  if (read && (image.width() != 256 || image.height() != 192)) std::abort();
  if (!claimed && (size - 1 >= 6144 && size - 1 <= 6976) && named) std::abort();
  return 0;
}
