// Qt image plugin for ZX Spectrum screen files: the QImageIOPlugin and its
// handler. The decoding is the shared core's; this is the glue to Qt.
//
// The plugin runs inside other people's programs (image viewers, file
// managers, thumbnailers): nothing here throws into Qt, aborts, prints, or
// keeps state from one read to the next, and it never asks QImageReader
// anything (Qt 5 holds a lock while it asks plugins).
#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QVariant>
#include <optional>

#include "pictures.h"
#include "screen_picture.h"

// What every handler of ours does alike: the read, in the handler's
// picture scaled to the size asked for, and the options programs ask
// before they read: the picture's size and pixel format (from the bytes the
// device holds now), and a size to read it at, which is met with the
// thumbnailer's pixel-art scaling where it can be.
class PictureHandler : public QImageIOHandler {
 public:
  bool read(QImage* Image) final;
  bool supportsOption(ImageOption Option) const final;
  QVariant option(ImageOption Option) const final;
  void setOption(ImageOption Option, const QVariant& Value) final;

 protected:
  // The picture of the device's bytes, taken from it, or nothing.
  virtual std::optional<screen_picture::TPicture> ReadPicture() = 0;
  // The picture's size from the bytes the device holds now, or nothing.
  virtual std::optional<QSize> SizeNow() const = 0;

 private:
  QSize scaledSize_;  // invalid: the picture's own
};

class ScrHandler final : public PictureHandler {
 public:
  // ByName: the reader was told the format, or the device is a file named
  // *.scr; then the length alone says whether the bytes are a screen.
  explicit ScrHandler(bool ByName) : byName_(ByName) {}

  bool canRead() const override;

  // Whether the device holds a screen, without taking its bytes.
  static bool CanRead(QIODevice* Device, bool ByName);

 private:
  std::optional<screen_picture::TPicture> ReadPicture() override;
  std::optional<QSize> SizeNow() const override;

  bool byName_;
};

// A handler for one of the art scene's formats: told by the file's name,
// or, for MultiArtist, .bsp and CHR$, by their signature alone.
class ArtHandler final : public PictureHandler {
 public:
  ArtHandler(const pictures::TFacts& Format, QByteArray Key)
      : format_(Format), key_(Key) {}

  bool canRead() const override;

  // Whether the device may hold a file of Format, from its size and
  // signature alone (a file of any other size is not read at all).
  static bool CanRead(QIODevice* Device, const pictures::TFacts& Format);

 private:
  std::optional<screen_picture::TPicture> ReadPicture() override;
  std::optional<QSize> SizeNow() const override;

  const pictures::TFacts& format_;
  QByteArray key_;  // the format's key, as Qt names it
};

class ScrPlugin final : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE
                        "scr.json")

 public:
  Capabilities capabilities(QIODevice* Device, const QByteArray& Format) const override;
  QImageIOHandler* create(QIODevice* Device,
                          const QByteArray& Format = QByteArray()) const override;
};
