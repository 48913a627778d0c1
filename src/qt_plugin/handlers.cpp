// The handlers: a screen's and an art format's, and what they do alike.
#include <QImage>
#include <algorithm>
#include <new>
#include <optional>
#include <span>

#include "devices.h"
#include "other_formats.h"
#include "pictures.h"
#include "readers.h"
#include "scaling.h"
#include "scr.h"
#include "screen_picture.h"

using devices::BytesOf;
using devices::HeadNow;
using devices::ReadToTheEnd;

namespace {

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
  if (ByName || other_formats::NamelessScreen(Head)) return screen;
  return std::nullopt;
}

}  // namespace

bool ScrHandler::CanRead(QIODevice* Device, bool ByName) {
  return Device && Device->isReadable() && ScreenIn(HeadNow(Device), ByName);
}

bool ScrHandler::canRead() const {
  if (!CanRead(device(), byName_)) return false;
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
    const QImage image = ScaledTo(*picture, scaledSize_);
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
  if (Option == ScaledSize) return scaledSize_;
  if (Option != Size || !device() || !device()->isReadable()) return {};
  try {
    const auto size = SizeNow();
    return size ? QVariant(*size) : QVariant();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void PictureHandler::setOption(ImageOption Option, const QVariant& Value) {
  if (Option == ScaledSize) scaledSize_ = Value.toSize();
}

std::optional<screen_picture::TPicture> ScrHandler::ReadPicture() {
  const auto bytes = ReadToTheEnd(device());
  if (!bytes) return std::nullopt;
  const auto screen = ScreenIn(*bytes, byName_);
  if (!screen) return std::nullopt;
  return screen_picture::Decode(*screen);
}

std::optional<QSize> ScrHandler::SizeNow() const {
  const auto screen = ScreenIn(HeadNow(device()), byName_);
  if (!screen) return std::nullopt;
  const auto size = screen::PictureSizeOf(*screen::LayoutOf(screen->size()));
  return QSize(size.Width, size.Height);
}

// ---- The art scene's formats ------------------------------------------

namespace {

// One byte more than the longest file of Format: enough to tell a longer one.
qint64 LookFor(const pictures::TFacts& Format) {
  return static_cast<qint64>(pictures::LargestFile(Format)) + 1;
}

bool OfASizeItHas(const pictures::TFacts& Format, qint64 Size) {
  return Size >= 0 && pictures::MayHaveSize(Format, static_cast<std::size_t>(Size));
}

std::optional<screen_picture::TPicture> ArtPicture(const pictures::TFacts& Format,
                                                   const QByteArray& Bytes) {
  if (!OfASizeItHas(Format, Bytes.size())) return std::nullopt;
  std::string why;
  return pictures::PictureOf(Format, BytesOf(Bytes), pictures::OurPalette(), why);
}

}  // namespace

bool ArtHandler::CanRead(QIODevice* Device, const pictures::TFacts& Format) {
  if (!Device || !Device->isReadable()) return false;
  // A file or a buffer says how much is left in it without a byte read; a
  // sequential device is taken only for what it holds now, as a screen is.
  const qint64 left = Device->isSequential() ? HeadNow(Device, LookFor(Format)).size()
                                             : Device->size() - Device->pos();
  if (!OfASizeItHas(Format, left)) return false;
  return Format.Signatures.empty() ||
         pictures::HasSignatureOf(Format, BytesOf(Device->peek(readers::kHeadBytes)));
}

bool ArtHandler::canRead() const {
  if (!CanRead(device(), format_)) return false;
  setFormat(key_);
  return true;
}

std::optional<screen_picture::TPicture> ArtHandler::ReadPicture() {
  if (!CanRead(device(), format_)) return std::nullopt;
  const auto bytes = ReadToTheEnd(device(), LookFor(format_));
  if (!bytes) return std::nullopt;
  return ArtPicture(format_, *bytes);
}

std::optional<QSize> ArtHandler::SizeNow() const {
  if (!CanRead(device(), format_)) return std::nullopt;
  // The size is the header's or the format's; drawing the picture is the
  // one way that every format tells it, and costs a millisecond.
  const auto picture = ArtPicture(format_, HeadNow(device(), LookFor(format_)));
  if (!picture) return std::nullopt;
  return QSize(picture->Width, picture->Height);
}
