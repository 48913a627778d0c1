#include "other_formats.h"

#include <QMimeDatabase>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screen.h"

namespace other_formats {
namespace {

bool StartsWith(const QByteArray& Bytes, const char* Signature, int Size, int At = 0) {
  return Bytes.size() >= At + Size && std::memcmp(Bytes.constData() + At, Signature,
                                                  static_cast<std::size_t>(Size)) == 0;
}

std::uint8_t ByteAt(const QByteArray& Bytes, int At) {
  return static_cast<std::uint8_t>(Bytes.at(At));
}

// A TGA header that kimageformats' reader takes (its own test of the 18
// bytes; TGA has no signature): a colour-mapped image of at most 8 bits a
// pixel with 15-, 16-, 24- or 32-bit map entries and any number of them
// (GIMP writes 257), or a true-colour or grey one with no colour map; a
// size; 8, 15, 16, 24 or 32 bits a pixel.
bool PlausibleTga(const QByteArray& Head) {
  if (Head.size() < 18) return false;
  const int colourMapType = ByteAt(Head, 1), imageType = ByteAt(Head, 2);
  const int mapIndex = ByteAt(Head, 3) | ByteAt(Head, 4) << 8;
  const int mapLength = ByteAt(Head, 5) | ByteAt(Head, 6) << 8,
            mapDepth = ByteAt(Head, 7);
  const int width = ByteAt(Head, 12) | ByteAt(Head, 13) << 8;
  const int height = ByteAt(Head, 14) | ByteAt(Head, 15) << 8;
  const int depth = ByteAt(Head, 16);
  const bool indexed = imageType == 1 || imageType == 9;
  const bool trueColourOrGrey =
      imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
  if (!indexed && !trueColourOrGrey) return false;
  if (indexed && (colourMapType != 1 || depth > 8 ||
                  (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)))
    return false;
  if (trueColourOrGrey && colourMapType != 0) return false;
  if (colourMapType == 0 && (mapIndex != 0 || mapLength != 0)) return false;
  if (width == 0 || height == 0) return false;
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Whether the first bytes are the header of a format that Qt reads itself
// (qtbase's readers and the plugins it ships; Qt asks our plugin before
// them), or of one that qtimageformats or kimageformats read and the MIME
// database (shared-mime-info 2.2 to 2.4) has no magic for. Every other
// format is known by its magic.
bool ReadersSignature(const QByteArray& Head) {
  struct Signature {
    const char* bytes;
    int size, at;
  };
  static constexpr Signature kSignatures[] = {
      // Qt's own.
      {"\x89PNG\r\n\x1a\n", 8, 0},  // PNG
      {"\xff\xd8\xff", 3, 0},       // JPEG
      {"GIF87a", 6, 0},             // GIF
      {"GIF89a", 6, 0},
      {"BM", 2, 0},        // BMP
      {"/* XPM", 6, 0},    // XPM
      {"#define", 7, 0},   // XBM
      {"\0\0\1\0", 4, 0},  // ICO
      {"\0\0\2\0", 4, 0},  // CUR
      // Beside Qt, unknown to the MIME database.
      {"\x01\xda", 2, 0},      // SGI (kimageformats' rgb)
      {"farbfeld", 8, 0},      // farbfeld
      {"II\xbc", 3, 0},        // JPEG XR
      {"\x80\xe8\0\0", 4, 0},  // Pixar
      {"CT", 2, 80},           // Scitex CT
  };
  for (const Signature& signature : kSignatures)
    if (StartsWith(Head, signature.bytes, signature.size, signature.at)) return true;
  // PBM, PGM, PPM (plain and raw): "P", a kind 1 to 6, then white space.
  return Head.size() >= 3 && Head[0] == 'P' && Head[1] >= '1' && Head[1] <= '6' &&
         QByteArray(" \t\r\n").contains(Head[2]);
}

// Whether the bytes read as text: no control character but tab, line
// feeds, form feed and carriage return. Text formats (XBM and SVG with a
// comment first, XPM, PNM) are text throughout; a screen almost never is.
bool ReadsAsText(const QByteArray& Bytes) {
  return std::all_of(Bytes.begin(), Bytes.end(), [](char Character) {
    const auto byte = static_cast<std::uint8_t>(Character);
    return byte >= 0x20 ? byte != 0x7F : (byte >= 0x09 && byte <= 0x0D);
  });
}

// Whether the system's MIME database knows the bytes as some format by its
// magic: anything but its answers for unknown binary data and for text.
// TGA's magic is weak (two bytes from the second on, which a screen's top
// line can have by chance): TGA is decided by the readers' own test of its
// header (PlausibleTga) instead. QMimeDatabase has its own lock and
// loads no image plugin, so it is safe to ask under Qt's image-plugin lock.
bool AKnownFormatsMagic(const QByteArray& Head) {
  const QMimeType type = QMimeDatabase().mimeTypeForData(Head);
  // Without a database at all the answer is no type: nothing is known.
  return type.isValid() && !type.isDefault() &&
         type.name() != QLatin1String("text/plain") &&
         type.name() != QLatin1String("image/x-tga");
}

}  // namespace

bool NamelessScreen(const QByteArray& Bytes) {
  return screen::IsAScreenFilesLength(static_cast<std::size_t>(Bytes.size())) &&
         !ReadsAsText(Bytes) && !ReadersSignature(Bytes) && !PlausibleTga(Bytes) &&
         !AKnownFormatsMagic(Bytes);
}

}  // namespace other_formats
