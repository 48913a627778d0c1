// The KIO 5 thumbnail plugin (Dolphin on Plasma 5) inside a Qt program, as
// KIO loads it: the plugin runs scrkiv-thumbnailer, which runs the tape
// loader. A tape loader that never answers keeps the thumbnailer waiting
// as long as it waits for one; the plugin must wait longer still, so that
// the thumbnailer's guess at the screen reaches Dolphin.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <KIO/ThumbnailCreator>
#include <KPluginFactory>
#include <KPluginMetaData>
#include <QCoreApplication>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "screen_picture.h"
#include "support/containers_made.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Kio5Thumbnail, ATapeLoaderOutOfTimeStillLeavesTheGuess) {
  TempDir dir;
  // The thumbnailer, where it looks for the tape loader beside itself: a
  // loader that never answers.
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  fs::copy_file(SCRKIV_THUMBNAILER, bin / "scrkiv-thumbnailer");
  {
    std::ofstream loader(bin / "scrkiv-tape-loader");
    loader << "#!/bin/sh\nexec sleep 600\n";
  }
  ::chmod((bin / "scrkiv-tape-loader").c_str(), 0755);
  ::setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  // A CODE header of 6144 bytes at 16384, then a block of a screen's
  // length: that block is only a guess, so the tape goes to the loader.
  const auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 63);
  const std::string tape =
      dir.Write("guess.tap",
                made::Tap({made::Header(3, "screen", 6144, 16384), made::Data(screen)}));

  int argc = 1;
  char name[] = "kio5_thumbnail_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  const KPluginMetaData plugin(QString::fromLocal8Bit(SCRKIV_KIO5_PLUGIN));
  auto creator = KPluginFactory::instantiatePlugin<KIO::ThumbnailCreator>(plugin);
  ASSERT_TRUE(creator) << creator.errorString.toStdString();
  const auto started = std::chrono::steady_clock::now();
  const KIO::ThumbnailResult result = creator.plugin->create(KIO::ThumbnailRequest(
      QUrl::fromLocalFile(QString::fromStdString(tape)), QSize(256, 256),
      QStringLiteral("application/x-spectrum-tap"), 1.0, 0));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::seconds(19)) << "the thumbnailer waited for the loader";
  ASSERT_TRUE(result.isValid())
      << "no thumbnail: the plugin gave up before the thumbnailer";
  const QImage image = result.image().convertToFormat(QImage::Format_RGB32);
  const auto expected = screen_picture::Decode(screen);
  ASSERT_EQ(image.width(), expected.Width);
  ASSERT_EQ(image.height(), expected.Height);
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      differing += (image.pixel(x, y) & 0xFFFFFF) != expected.At(x, y);
  EXPECT_EQ(differing, 0) << "the guessed screen, exactly";
  delete creator.plugin;
}

}  // namespace
