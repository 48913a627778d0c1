// Thumbnails of ZX Spectrum tapes, snapshots and disk images for KDE's file
// managers on KIO 5, which run no thumbnailer entries: the plugin runs
// scrkiv-thumbnailer as the entry does, at the size asked for, and hands
// its PNG to KIO. (KIO 6 runs the entry itself.)
#include <KIO/ThumbnailCreator>
#include <KPluginFactory>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "thumbnailer_limits.h"

namespace {

// As long as the thumbnailer may take: a tape loader that runs out of time
// still leaves it the time to hand over its guess. A hung run is ended.
constexpr int kPatienceMs = limits::kMostThumbnailingSeconds * 1000;

}  // namespace

class TScrkivThumbnail : public KIO::ThumbnailCreator {
  Q_OBJECT

 public:
  TScrkivThumbnail(QObject* Parent, const QVariantList& Arguments)
      : KIO::ThumbnailCreator(Parent, Arguments) {}

  KIO::ThumbnailResult create(const KIO::ThumbnailRequest& Request) override {
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("scrkiv-thumbnailer"));
    QTemporaryDir folder;
    if (program.isEmpty() || !folder.isValid() || !Request.url().isLocalFile())
      return KIO::ThumbnailResult::fail();
    const QSize target = Request.targetSize();
    const QString output = folder.filePath(QStringLiteral("thumbnail.png"));
    QProcess thumbnailer;
    thumbnailer.setStandardOutputFile(QProcess::nullDevice());
    thumbnailer.setStandardErrorFile(QProcess::nullDevice());
    thumbnailer.start(
        program,
        {QStringLiteral("-s"), QString::number(std::max(target.width(), target.height())),
         QStringLiteral("--"), Request.url().toLocalFile(), output});
    if (!thumbnailer.waitForFinished(kPatienceMs)) {
      thumbnailer.kill();
      thumbnailer.waitForFinished();
      return KIO::ThumbnailResult::fail();
    }
    if (thumbnailer.exitStatus() != QProcess::NormalExit || thumbnailer.exitCode() != 0)
      return KIO::ThumbnailResult::fail();
    const QImage image(output, "PNG");
    return image.isNull() ? KIO::ThumbnailResult::fail()
                          : KIO::ThumbnailResult::pass(image);
  }
};

K_PLUGIN_CLASS_WITH_JSON(TScrkivThumbnail, "scrkiv_thumbnail.json")

#include "scrkiv_thumbnail.moc"
