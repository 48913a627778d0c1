// The plugin: which handler a device gets, as the one choice of reader
// says, and what Qt is told it can read.
#include <QFileDevice>
#include <algorithm>
#include <new>
#include <string>

#include "devices.h"
#include "pictures.h"
#include "readers.h"
#include "scr.h"

using devices::BytesOf;

namespace {

// The art format that a format's key names ("mlt", "ch$", "img", ...).
const pictures::TFacts* ArtFormatOf(const QByteArray& Key) {
  if (Key.isEmpty()) return nullptr;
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

}  // namespace

// ---- The plugin ---------------------------------------------------------

QImageIOPlugin::Capabilities ScrPlugin::capabilities(QIODevice* Device,
                                                     const QByteArray& Format) const {
  if (Format == "scr") return CanRead;
  // A format named by a program or by the file's suffix: without a device
  // the name answers; with one, its size and signature do (a disk image
  // named .img is left to others).
  if (const auto* art = ArtFormatOf(Format))
    return !Device || ArtHandler::CanRead(Device, *art) ? CanRead : Capabilities();
  if (!Format.isEmpty() || !Device || !Device->isOpen()) return {};
  // Otherwise the one choice of reader says which handler may take the
  // device, and the handler whether it can from the bytes there are.
  const auto reader = ReaderOf(Device);
  bool can = false;
  if (reader.Kind == readers::TKind::Screen)
    can = ScrHandler::CanRead(Device, NamedAsAScreen(Device));
  else if (reader.Kind == readers::TKind::Art)
    can = ArtHandler::CanRead(Device, *reader.Art);
  return can ? CanRead : Capabilities();
}

QImageIOHandler* ScrPlugin::create(QIODevice* Device, const QByteArray& Format) const {
  const bool named = Format == "scr" || (Format.isEmpty() && NamedAsAScreen(Device));
  const pictures::TFacts* art = named ? nullptr : ArtFormatOf(Format);
  if (!named && !art && Format.isEmpty() && Device) {
    const auto reader = ReaderOf(Device);
    if (reader.Kind == readers::TKind::Art) art = reader.Art;
  }
  QImageIOHandler* handler;
  if (art) {
    const std::string_view extension = art->Extensions[0];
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
