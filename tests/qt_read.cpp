// Reads one image with Qt, as Qt programs do, and says what it got: the
// reading ways of Gwenview and Dolphin (a named file, by its name or by its
// content), of a pipe, and of LXImage-Qt, KolourPaint and PCManFM-Qt (the
// bytes without a name). Built once for each Qt; the tests run it with and
// without our plugin on Qt's plugin path.
//
// Usage: qt_read WAY FILE RGB-OUT
//        qt_read --plugins      (prints the folder of Qt's own plugins)
//        qt_read --type FILE... (prints the type Qt's MIME database gives
//                                each file, by its name and its bytes, a
//                                line each)
//        qt_read --capabilities PLUGIN   (what the plugin file says it can do
//                                         for the formats scr, mlt, img, png
//                                         and none, given no device)
//   WAY: name | content | format (the suffix's) | pipe (FILE on standard
//        input) | data
// Prints "FORMAT WIDTHxHEIGHT" and writes the picture to RGB-OUT as
// 8-bit R, G, B rows, or prints "none" when Qt gives no picture.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMimeDatabase>
#include <QPluginLoader>
#include <cstdio>

namespace {

QImage Read(QImageReader& reader, QByteArray& format) {
  format = reader.format();  // the format Qt chose, before it reads
  return reader.read();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && QByteArray(argv[1]) == "--plugins") {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    std::puts(qPrintable(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
#else
    std::puts(qPrintable(QLibraryInfo::location(QLibraryInfo::PluginsPath)));
#endif
    return 0;
  }
  if (argc >= 3 && QByteArray(argv[1]) == "--type") {
    QCoreApplication application(argc, argv);
    const QMimeDatabase types;
    for (int i = 2; i < argc; ++i)
      std::puts(
          qPrintable(types.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name()));
    return 0;
  }
  if (argc == 3 && QByteArray(argv[1]) == "--capabilities") {
    QCoreApplication application(argc, argv);
    QPluginLoader loader(QString::fromLocal8Bit(argv[2]));
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    if (!plugin) return 2;
    for (const char* format : {"scr", "mlt", "img", "png", ""}) {
      const auto can = plugin->capabilities(nullptr, format);
      std::printf("%s:%s%s\n", *format ? format : "(none)",
                  can & QImageIOPlugin::CanRead ? " read" : "",
                  can & QImageIOPlugin::CanWrite ? " write" : "");
    }
    return 0;
  }
  if (argc != 4) return 2;
  QCoreApplication application(argc, argv);
  const QByteArray way = argv[1];
  const QString path = QString::fromLocal8Bit(argv[2]);
  QImage image;
  QByteArray format;
  if (way == "name" || way == "content") {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(way == "content");
    image = Read(reader, format);
  } else if (way == "pipe") {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
    QImageReader reader(&in);
    image = Read(reader, format);
  } else if (way == "format" || way == "data") {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QByteArray bytes = file.readAll();
    if (way == "data") {
      image = QImage::fromData(bytes);
      format = "?";
    } else {
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      // The format as the file's suffix names it ("scr", "mlt", ...).
      QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
      image = Read(reader, format);
    }
  } else {
    return 2;
  }
  if (image.isNull()) {
    std::puts("none");
    return 0;
  }
  // Pixel by pixel, not through QImage::convertToFormat: Qt 6 converts a
  // picture as large as a hi-res screen's on threads of its global pool,
  // whose thread objects LeakSanitizer then now and then finds unfreed at
  // exit (one run in 25), which would fail the read.
  QFile out(QString::fromLocal8Bit(argv[3]));
  if (!out.open(QIODevice::WriteOnly)) return 2;
  QByteArray row(3 * image.width(), '\0');
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      row[3 * x] = static_cast<char>(qRed(pixel));
      row[3 * x + 1] = static_cast<char>(qGreen(pixel));
      row[3 * x + 2] = static_cast<char>(qBlue(pixel));
    }
    out.write(row);
  }
  std::printf("%s %dx%d\n", format.constData(), image.width(), image.height());
  return 0;
}
