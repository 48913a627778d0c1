#include "scr.h"

#include <QDeadlineTimer>
#include <QFileDevice>
#include <QImage>
#include <QMimeDatabase>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>

#include "pictures.h"
#include "readers.h"
#include "scaling.h"
#include "screen_picture.h"

namespace {

// One byte more than the longest file that holds a screen: enough to tell a
// longer file.
constexpr qint64 kLook = static_cast<qint64>(screen::kLargestFile) + 1;
// How long read() waits, in all, for a sequential device (a pipe, a
// process, a socket) to give the rest of its bytes.
constexpr int kPatienceMs = 5000;
// A wait that returns with less than this left of the patience ran out the
// clock; one that returns earlier saw the device end.
constexpr int kClockToleranceMs = 100;

// Up to kLook of the bytes the device holds now, left in it for the next
// reader. It never waits for more: Qt asks plugins under a lock that every
// image read in the program needs, so a device that is slow to give its
// bytes must not hold it. A sequential device that has not given enough
// yet is not taken for a screen here.
QByteArray HeadNow(QIODevice* Device, qint64 Look = kLook) { return Device->peek(Look); }

// The device's bytes, taken from it, up to kLook or its end. A sequential
// device gets one overall patience for the rest; one that stops giving
// bytes without ending within it gives nothing, so that no screen is drawn
// from part of its bytes.
std::optional<QByteArray> ReadToTheEnd(QIODevice* Device, qint64 Look = kLook) {
  QByteArray bytes;
  QDeadlineTimer deadline(kPatienceMs);
  while (bytes.size() < Look) {
    const QByteArray got = Device->read(Look - bytes.size());
    if (!got.isEmpty()) {
      bytes += got;
      continue;
    }
    if (!Device->isSequential()) break;  // a file's or a buffer's end
    const qint64 left = deadline.remainingTime();
    if (left > 0 && Device->waitForReadyRead(static_cast<int>(left))) continue;
    if (deadline.remainingTime() <= kClockToleranceMs) return std::nullopt;
    break;  // the device ended
  }
  return bytes;
}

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

// Whether nameless bytes are a bare screen: a screen file's exact length,
// not text, and no header that a reader beside Qt or the MIME database
// knows.
bool NamelessScreen(const QByteArray& Bytes) {
  return screen::IsAScreenFilesLength(static_cast<std::size_t>(Bytes.size())) &&
         !ReadsAsText(Bytes) && !ReadersSignature(Bytes) && !PlausibleTga(Bytes) &&
         !AKnownFormatsMagic(Bytes);
}

std::span<const std::uint8_t> BytesOf(const QByteArray& Bytes) {
  return {reinterpret_cast<const std::uint8_t*>(Bytes.constData()),
          static_cast<std::size_t>(Bytes.size())};
}

// The screen in the device's first bytes, if they hold one the handler may
// take: any screen by name, a bare one without a name only as
// NamelessScreen says.
std::optional<std::span<const std::uint8_t>> ScreenIn(const QByteArray& Head,
                                                      bool ByName) {
  // A longer file gives kLook bytes, which hold no screen.
  const auto screen = screen::ScreenOf(BytesOf(Head));
  if (!screen) return std::nullopt;
  // A +3DOS header is a signature of its own; bare screen bytes have none.
  if (screen->size() != static_cast<std::size_t>(Head.size())) return screen;
  if (ByName || NamelessScreen(Head)) return screen;
  return std::nullopt;
}

}  // namespace

bool ScrHandler::CanRead(QIODevice* Device, bool ByName) {
  return Device && Device->isReadable() && ScreenIn(HeadNow(Device), ByName);
}

bool ScrHandler::canRead() const {
  if (!CanRead(device(), byName)) return false;
  setFormat("scr");
  return true;
}

namespace {

QImage ImageOf(const screen_picture::TPicture& Picture) {
  QImage image(Picture.Width, Picture.Height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < Picture.Height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Picture.Width; ++x) row[x] = 0xFF000000u | Picture.At(x, y);
  }
  return image;
}

// The picture at the size asked for. The thumbnailer's pixel-art scaling
// gives the sizes that keep the picture's shape (square blocks from its own
// width up, area means below); any other size is Qt's smooth scaling, as
// Qt itself would give it.
QImage ScaledTo(const screen_picture::TPicture& Picture, const QSize& Size) {
  if (!Size.isValid() || Size == QSize(Picture.Width, Picture.Height))
    return ImageOf(Picture);
  const auto scaled = scaling::Scale(Picture, std::max(Size.width(), Size.height()));
  if (QSize(scaled.Width, scaled.Height) == Size) return ImageOf(scaled);
  return ImageOf(Picture).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

bool PictureHandler::read(QImage* Image) {
  if (!Image || !device() || !device()->isReadable()) return false;
  try {
    const auto picture = ReadPicture();
    if (!picture) return false;
    const QImage image = ScaledTo(*picture, scaledSize);
    if (image.isNull()) return false;
    *Image = image;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PictureHandler::supportsOption(ImageOption Option) const {
  return Option == Size || Option == ImageFormat || Option == ScaledSize;
}

QVariant PictureHandler::option(ImageOption Option) const {
  if (Option == ImageFormat) return QImage::Format_RGB32;
  if (Option == ScaledSize) return scaledSize;
  if (Option != Size || !device() || !device()->isReadable()) return {};
  try {
    const auto size = SizeNow();
    return size ? QVariant(*size) : QVariant();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void PictureHandler::setOption(ImageOption Option, const QVariant& Value) {
  if (Option == ScaledSize) scaledSize = Value.toSize();
}

std::optional<screen_picture::TPicture> ScrHandler::ReadPicture() {
  const auto bytes = ReadToTheEnd(device());
  if (!bytes) return std::nullopt;
  const auto screen = ScreenIn(*bytes, byName);
  if (!screen) return std::nullopt;
  return screen_picture::Decode(*screen);
}

std::optional<QSize> ScrHandler::SizeNow() const {
  const auto screen = ScreenIn(HeadNow(device()), byName);
  if (!screen) return std::nullopt;
  const auto size = screen::PictureSizeOf(*screen::LayoutOf(screen->size()));
  return QSize(size.Width, size.Height);
}

// ---- The art scene's formats ------------------------------------------

namespace {

// One byte more than the longest file of Format: enough to tell a longer one.
qint64 LookFor(pictures::TFormat Format) {
  return static_cast<qint64>(pictures::LargestFile(Format)) + 1;
}

bool OfASizeItHas(pictures::TFormat Format, qint64 Size) {
  return Size >= 0 && pictures::MayHaveSize(Format, static_cast<std::size_t>(Size));
}

// The art format that a format's key names ("mlt", "ch$", "img", ...).
std::optional<pictures::TFormat> ArtFormatOf(const QByteArray& Key) {
  if (Key.isEmpty()) return std::nullopt;
  return pictures::FormatOfExtension(
      std::string_view(Key.constData(), static_cast<std::size_t>(Key.size())));
}

// The device's file name, if it is a file.
std::string FileNameOf(const QIODevice* Device) {
  const auto* file = qobject_cast<const QFileDevice*>(Device);
  return file ? file->fileName().toStdString() : std::string();
}

// The reader a device that Qt was told no format for needs, chosen from
// its file's name, its first bytes and the bytes left in it (for a
// sequential device, those it holds now).
readers::TReader ReaderOf(QIODevice* Device) {
  const qint64 left =
      Device->isSequential() ? Device->bytesAvailable() : Device->size() - Device->pos();
  return readers::ReaderFor(FileNameOf(Device),
                            BytesOf(Device->peek(readers::kHeadBytes)),
                            static_cast<std::size_t>(std::max<qint64>(left, 0)));
}

bool NamedAsAScreen(const QIODevice* Device) {
  return readers::NamedAsAScreen(FileNameOf(Device));
}

std::optional<screen_picture::TPicture> ArtPicture(pictures::TFormat Format,
                                                   const QByteArray& Bytes) {
  if (!OfASizeItHas(Format, Bytes.size())) return std::nullopt;
  std::string why;
  return pictures::PictureOf(Format, BytesOf(Bytes), pictures::OurPalette(), why);
}

}  // namespace

bool ArtHandler::CanRead(QIODevice* Device, pictures::TFormat Format) {
  if (!Device || !Device->isReadable()) return false;
  // A file or a buffer says how much is left in it without a byte read; a
  // sequential device is taken only for what it holds now, as a screen is.
  const qint64 left = Device->isSequential() ? HeadNow(Device, LookFor(Format)).size()
                                             : Device->size() - Device->pos();
  if (!OfASizeItHas(Format, left)) return false;
  const auto signatures = pictures::FactsOf(Format).Signatures;
  return signatures.empty() ||
         pictures::FormatSigned(BytesOf(Device->peek(readers::kHeadBytes))) == Format;
}

bool ArtHandler::canRead() const {
  if (!CanRead(device(), format)) return false;
  setFormat(key);
  return true;
}

std::optional<screen_picture::TPicture> ArtHandler::ReadPicture() {
  if (!CanRead(device(), format)) return std::nullopt;
  const auto bytes = ReadToTheEnd(device(), LookFor(format));
  if (!bytes) return std::nullopt;
  return ArtPicture(format, *bytes);
}

std::optional<QSize> ArtHandler::SizeNow() const {
  if (!CanRead(device(), format)) return std::nullopt;
  // The size is the header's or the format's; drawing the picture is the
  // one way that every format tells it, and costs a millisecond.
  const auto picture = ArtPicture(format, HeadNow(device(), LookFor(format)));
  if (!picture) return std::nullopt;
  return QSize(picture->Width, picture->Height);
}

// ---- The plugin ---------------------------------------------------------

QImageIOPlugin::Capabilities ScrPlugin::capabilities(QIODevice* Device,
                                                     const QByteArray& Format) const {
  if (Format == "scr") return CanRead;
  // A format named by a program or by the file's suffix: without a device
  // the name answers; with one, its size and signature do (a disk image
  // named .img is left to others).
  if (const auto art = ArtFormatOf(Format))
    return !Device || ArtHandler::CanRead(Device, *art) ? CanRead : Capabilities();
  if (!Format.isEmpty() || !Device || !Device->isOpen()) return {};
  // Otherwise the one choice of reader says which handler may take the
  // device, and the handler whether it can from the bytes there are.
  const auto reader = ReaderOf(Device);
  bool can = false;
  if (reader.Kind == readers::TKind::Screen)
    can = ScrHandler::CanRead(Device, NamedAsAScreen(Device));
  else if (reader.Kind == readers::TKind::Art)
    can = ArtHandler::CanRead(Device, reader.Art);
  return can ? CanRead : Capabilities();
}

QImageIOHandler* ScrPlugin::create(QIODevice* Device, const QByteArray& Format) const {
  const bool named = Format == "scr" || (Format.isEmpty() && NamedAsAScreen(Device));
  auto art = named ? std::nullopt : ArtFormatOf(Format);
  if (!named && !art && Format.isEmpty() && Device) {
    const auto reader = ReaderOf(Device);
    if (reader.Kind == readers::TKind::Art) art = reader.Art;
  }
  QImageIOHandler* handler;
  if (art) {
    const std::string_view extension = pictures::FactsOf(*art).Extensions[0];
    const QByteArray key =
        Format.isEmpty()
            ? QByteArray(extension.data(), static_cast<int>(extension.size()))
            : Format;
    handler = new (std::nothrow) ArtHandler(*art, key);
    if (handler) handler->setFormat(key);
  } else {
    handler = new (std::nothrow) ScrHandler(named);
    if (handler) handler->setFormat("scr");
  }
  if (!handler) return nullptr;
  handler->setDevice(Device);
  return handler;
}
