// The Qt image plugin inside a Qt program, as it is loaded from Qt's plugin
// path, with devices that give their bytes as slow producers do: in pieces,
// with pauses, or not from their start. Built once for each Qt.
//
// A plugin is asked about every image a program reads without a known
// format, under a lock that every image read in the program needs; so it
// must answer from what a device holds at that moment, never wait for more.
// Reading, it waits for the rest within one patience, and refuses rather
// than draw a screen it has not wholly received.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QImageWriter>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "pictures.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"

namespace {

QByteArray Bytes(const std::vector<std::uint8_t>& Data) {
  return QByteArray(reinterpret_cast<const char*>(Data.data()),
                    static_cast<int>(Data.size()));
}

// The image as the picture of screen's layout, every pixel.
void ExpectPictureOf(const std::vector<std::uint8_t>& Screen, const QImage& Image) {
  ASSERT_FALSE(Image.isNull());
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
  const check::PictureView shown{rgb.width(), rgb.height(), [&rgb](int x, int y) {
                                   return static_cast<std::uint32_t>(rgb.pixel(x, y)) &
                                          0xFFFFFFu;
                                 }};
  EXPECT_TRUE(check::SamePicture(shown, check::LayoutPicture(Screen)));
}

// A sequential device that gives its bytes in pieces: each piece comes
// after its pause, counted from when the one before it came, and only a
// wait (waitForReadyRead) lets time pass for it. It counts the waits, so a
// test can tell whether anyone waited on it. After the last piece it ends.
class TrickleDevice final : public QIODevice {
 public:
  struct Piece {
    QByteArray bytes;
    std::chrono::milliseconds pause;
  };
  explicit TrickleDevice(std::deque<Piece> Pieces) : pieces(std::move(Pieces)) {
    open(QIODevice::ReadOnly);
    ReleaseDue();
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return given.size() + QIODevice::bytesAvailable();
  }
  bool waitForReadyRead(int Msecs) override {
    ++waits;
    if (pieces.empty()) return false;  // ended: nothing more will come
    const auto pause = pieces.front().pause;
    const auto allowed = std::chrono::milliseconds(Msecs < 0 ? 1 << 30 : Msecs);
    std::this_thread::sleep_for(std::min(pause, allowed));
    if (pause > allowed) {
      pieces.front().pause -= allowed;
      return false;  // timed out
    }
    pieces.front().pause = std::chrono::milliseconds(0);
    ReleaseDue();
    return true;
  }
  int Waits() const { return waits; }

 protected:
  qint64 readData(char* Data, qint64 Size) override {
    if (given.isEmpty()) return pieces.empty() ? -1 : 0;
    const qint64 count = std::min<qint64>(Size, given.size());
    std::copy_n(given.constData(), count, Data);
    given.remove(0, static_cast<int>(count));
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Pieces without a pause come at once.
  void ReleaseDue() {
    while (!pieces.empty() && pieces.front().pause.count() == 0) {
      given += pieces.front().bytes;
      pieces.pop_front();
    }
  }
  std::deque<Piece> pieces;
  QByteArray given;
  int waits = 0;
};

std::deque<TrickleDevice::Piece> InPieces(const QByteArray& Bytes, int Count,
                                          std::chrono::milliseconds Pause) {
  std::deque<TrickleDevice::Piece> pieces;
  const int size = static_cast<int>((Bytes.size() + Count - 1) / Count);
  for (int at = 0; at < Bytes.size(); at += size)
    pieces.push_back(
        {Bytes.mid(at, size), at == 0 ? std::chrono::milliseconds(0) : Pause});
  return pieces;
}

using namespace std::chrono_literals;

// A screen that comes in ten pieces is read whole when the format is given,
// up to the longest layout (hi-res with a palette, behind a +3DOS header);
// a byte more than that is no screen, not the screen cut short.
TEST(QtHandler, ReadsAScreenThatComesInPieces) {
  for (const std::size_t length : {6912u, 12289u, 12353u}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const auto screen = formula::PseudoRandomBytes(length, 101);
    TrickleDevice device(InPieces(Bytes(screen), 10, 20ms));
    QImageReader reader(&device, "scr");
    const QImage image = reader.read();
    EXPECT_TRUE(!image.isNull()) << qPrintable(reader.errorString());
    ExpectPictureOf(screen, image);
  }
  const auto screen = formula::PseudoRandomBytes(12353, 106);
  TrickleDevice headed(InPieces(Bytes(plus3dos::Headed(screen)), 10, 20ms));
  ExpectPictureOf(screen, QImageReader(&headed, "scr").read());
  QBuffer longer;
  longer.setData(Bytes(plus3dos::Headed(screen)) + QByteArray(1, '\0'));
  longer.open(QIODevice::ReadOnly);
  EXPECT_TRUE(QImageReader(&longer, "scr").read().isNull());
  QBuffer longerBare;
  longerBare.setData(Bytes(screen) + QByteArray(1, '\0'));
  longerBare.open(QIODevice::ReadOnly);
  EXPECT_TRUE(QImageReader(&longerBare, "scr").read().isNull());
}

// Asked whether it can read, and how large the picture is, the plugin looks
// only at what the device holds: it never waits, so a slow device holds up
// nothing. With part of a screen there, it does not claim the bytes.
TEST(QtHandler, QuestionsNeverWait) {
  const auto screen = Bytes(formula::PseudoRandomBytes(formula::kScreenBytes, 102));
  TrickleDevice partly({{screen.left(3000), 0ms}, {screen.mid(3000), 60s}});
  QImageReader reader(&partly);
  EXPECT_FALSE(reader.canRead());
  EXPECT_EQ(partly.Waits(), 0);

  TrickleDevice whole({{screen, 0ms}});
  QImageReader named(&whole, "scr");
  EXPECT_TRUE(named.canRead());
  EXPECT_EQ(named.size(), QSize(256, 192));
  EXPECT_EQ(named.imageFormat(), QImage::Format_RGB32);
  EXPECT_EQ(whole.Waits(), 0);

  TrickleDevice hiRes({{Bytes(formula::PseudoRandomBytes(12289, 102)), 0ms}});
  EXPECT_EQ(QImageReader(&hiRes, "scr").size(), QSize(512, 384));
}

// A pause longer than the plugin's patience between the bitmap and the
// attributes: the read is refused, never a picture with the attributes
// missing.
TEST(QtHandler, ALongPauseIsRefusedNotDrawnInPart) {
  const auto screen = Bytes(formula::PseudoRandomBytes(formula::kScreenBytes, 103));
  TrickleDevice device({{screen.left(6144), 0ms}, {screen.mid(6144), 8s}});
  QImageReader reader(&device, "scr");
  EXPECT_TRUE(reader.read().isNull());
}

// A buffer that counts the bytes read from it.
class CountingBuffer final : public QBuffer {
 public:
  qint64 taken = 0;

 protected:
  qint64 readData(char* Data, qint64 Size) override {
    const qint64 got = QBuffer::readData(Data, Size);
    if (got > 0) taken += got;
    return got;
  }
};

// An art format is answered from the device's size and signature: a .img of
// any length but a gigascreen's is a disk image, refused with not a byte of
// it read; a MultiArtist picture without its header is not taken. Asked of
// the plugin itself, with the format a program or a file's suffix names.
TEST(QtHandler, ArtFormatsAnsweredFromSizeAndSignature) {
  QPluginLoader loader(SCRKIV_QT_PLUGINS "/imageformats/libscrkiv_scr.so");
  auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
  ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
  struct Case {
    const char* format;
    QByteArray bytes;
    bool taken;
  };
  const auto random = [](int size) {
    const auto bytes = formula::PseudoRandomBytes(static_cast<std::size_t>(size), 94);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
  };
  const Case cases[] = {
      {"img", random(13824), true},
      {"img", random(1 << 20), false},
      {"img", random(13823), false},
      {"mg2", QByteArray("MGH\x01\x02", 5) + random(18688 - 5), true},
      {"mg2", random(18688), false},
  };
  for (const Case& file : cases) {
    SCOPED_TRACE(std::string(file.format) + ", " + std::to_string(file.bytes.size()));
    CountingBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(bool(plugin->capabilities(&buffer, file.format) & QImageIOPlugin::CanRead),
              file.taken);
    std::unique_ptr<QImageIOHandler> handler(plugin->create(&buffer, file.format));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->canRead(), file.taken);
    QImage image;
    EXPECT_EQ(handler->read(&image), file.taken);
    if (!file.taken) {
      EXPECT_EQ(buffer.taken, 0);
    }
  }
}

// A file named as a tape, snapshot or disk image is left to others even
// where its bytes would make a screen, as the thumbnailer leaves it to the
// container's reader; the same bytes named .scr, or nameless, are a screen.
TEST(QtHandler, FilesNamedAsContainersAreNotScreens) {
  QPluginLoader loader(SCRKIV_QT_PLUGINS "/imageformats/libscrkiv_scr.so");
  auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
  ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
  const auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 105);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [name, taken] : {std::pair{"game.tap", false},
                                    {"game.TZX", false},
                                    {"game.z80", false},
                                    {"picture.scr", true},
                                    {"picture", true}}) {
    SCOPED_TRACE(name);
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(screen.data()),
               static_cast<qint64>(screen.size()));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(bool(plugin->capabilities(&file, {}) & QImageIOPlugin::CanRead), taken);
  }
}

// A device read from where it stands: a buffer whose first bytes belong to
// something else, and a sequential device part of which was already read.
TEST(QtHandler, ReadsFromWhereTheDeviceStands) {
  const auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 104);
  const QByteArray before(100, 'x');
  QBuffer buffer;
  buffer.setData(before + Bytes(screen));
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(before.size());
  QImageReader fromBuffer(&buffer, "scr");
  ExpectPictureOf(screen, fromBuffer.read());

  TrickleDevice device({{before, 0ms}, {Bytes(screen), 10ms}});
  device.read(before.size());
  QImageReader fromTrickle(&device, "scr");
  ExpectPictureOf(screen, fromTrickle.read());
}

// Asked for the picture at a size of the same shape, the plugin gives the
// thumbnailer's scaling: square blocks at twice the size, area means at
// half, here checked on a screen whose cells are each one colour.
TEST(QtHandler, ScaledSizeIsPixelArt) {
  auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 105);
  std::fill(screen.begin(), screen.begin() + 6144, 0);  // paper only
  QBuffer buffer;
  buffer.setData(Bytes(screen));
  buffer.open(QIODevice::ReadOnly);
  const QImage whole = QImageReader(&buffer, "scr").read();
  ASSERT_EQ(whole.size(), QSize(256, 192));
  for (const QSize size : {QSize(512, 384), QSize(128, 96)}) {
    buffer.seek(0);
    QImageReader reader(&buffer, "scr");
    reader.setScaledSize(size);
    const QImage scaled = reader.read();
    ASSERT_EQ(scaled.size(), size);
    // Each 8 x 8 cell is one colour, so every target pixel takes exactly
    // the colour of the cell it lies in, blocks or means alike.
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        wrong += scaled.pixel(x, y) !=
                 whole.pixel(x * 256 / size.width(), y * 192 / size.height());
    EXPECT_EQ(wrong, 0) << size.width() << "x" << size.height();
  }
}

// Another thread's image reads go on while a process trickles bytes to a
// reader that detects formats: the PNG decode ends while the process is
// still giving a byte now and then.
TEST(QtHandler, OtherThreadsAreNotHeldUp) {
  QTemporaryDir dir;
  const auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 106);
  QFile file(dir.filePath("screen.scr"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes(screen));
  file.close();
  const QString stop = dir.filePath("stop");

  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, pngDone = false;
  QImage trickled;
  std::thread reading([&] {
    // Part of the screen, then a byte every fifth of a second until told to
    // stop: a device that always has a little more to come.
    QProcess process;
    process.start("sh", {"-c",
                         "head -c 3000 \"$0\"; while [ ! -e \"$1\" ]; do sleep 0.2; "
                         "printf x; done",
                         file.fileName(), stop});
    process.waitForStarted();
    process.waitForReadyRead();
    {
      std::lock_guard lock(mutex);
      started = true;
    }
    changed.notify_all();
    trickled = QImageReader(&process).read();
    process.waitForFinished(60000);
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started; });
  }
  QImage png(8, 8, QImage::Format_RGB32);
  png.fill(Qt::red);
  QByteArray pngBytes;
  QBuffer out(&pngBytes);
  out.open(QIODevice::WriteOnly);
  png.save(&out, "PNG");
  std::thread decoding([&] {
    const QImage decoded = QImage::fromData(pngBytes);
    std::lock_guard lock(mutex);
    pngDone = decoded.size() == QSize(8, 8);
    changed.notify_all();
  });
  {
    // Bounded only so that a plugin that waits fails the test instead of
    // hanging it: the PNG decode takes a millisecond.
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 30s, [&] { return pngDone; });
    EXPECT_TRUE(pngDone) << "the PNG decode did not end while the process trickled";
  }
  QFile(stop).open(QIODevice::WriteOnly);
  decoding.join();
  reading.join();
  // Detected from part of the bytes, the screen is not taken at all.
  EXPECT_TRUE(trickled.isNull());
}

// The formats other than ours (the screen's and the art scene's) whose
// reader takes the bytes, each asked on its own (no detection, so that ours
// is never asked).
QList<QByteArray> OtherReadersOf(const QByteArray& Bytes) {
  QList<QByteArray> takers;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    if (format == "scr" || pictures::FormatNamed("." + format.toStdString())) continue;
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (reader.canRead()) takers << format;
  }
  return takers;
}

// Every format this Qt writes (its own, and those of qtimageformats and
// kimageformats where they are installed): a small image of it, made as
// long as a screen file by zeros after it, is never taken for a screen when
// another reader takes it.
TEST(QtHandler, EveryWritableFormatStaysItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
  // Other people's writers run in this process, and the sanitizers stop it
  // for their faults (kimageformats' JPEG 2000 writer mismatches new[] and
  // delete, libheif and x265 keep buffers); the plain build runs the test.
  GTEST_SKIP() << "writes through other people's image writers";
#endif
  QImage picture(24, 18, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 10, y * 14, (x ^ y) * 9));
  QList<QByteArray> tried;
  for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
    QByteArray bytes;
    QBuffer written(&bytes);
    written.open(QIODevice::WriteOnly);
    // Some writers need a program that is not there and write nothing.
    if (!QImageWriter(&written, format).write(picture) || bytes.size() < 16 ||
        bytes.size() > 6144)
      continue;
    for (const int length : {6144, 6912, 6976, 12288, 12289, 12352, 12353}) {
      const QByteArray padded = bytes + QByteArray(length - bytes.size(), '\0');
      const QList<QByteArray> takers = OtherReadersOf(padded);
      if (takers.isEmpty()) continue;
      tried << format;
      QBuffer buffer;
      buffer.setData(padded);
      buffer.open(QIODevice::ReadOnly);
      EXPECT_NE(QImageReader(&buffer).format(), QByteArray("scr"))
          << format.constData() << " padded to " << length << " bytes, which "
          << takers.join(", ").constData() << " takes";
    }
  }
  EXPECT_GE(tried.size(), 5) << "Qt writes PNG, BMP, PPM, XBM and XPM itself";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  // Our plugin, as Qt finds it on its plugin path, before Qt's own.
  QCoreApplication::addLibraryPath(QStringLiteral(SCRKIV_QT_PLUGINS));
  return RUN_ALL_TESTS();
}
