// scrkiv-thumbnailer: makes a PNG thumbnail of a ZX Spectrum screen file, or
// of the screen a tape, snapshot or disk image holds, or of a picture in
// one of the art scene's formats, for the desktop's thumbnail services.
// Usage: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "containers.h"
#include "png_file.h"
#include "readers.h"
#include "reading.h"
#include "scaling.h"
#include "tape_loading.h"
#include "thumbnail.h"

namespace {

using namespace thumbnailer;

constexpr int kNoThumbnail = 1, kUsageError = 2;

// The screen that a tape, snapshot or disk image of Format holds, as a
// screen file's bytes. A tape whose loading screen is not stored as one, or
// only guessed at, is loaded on an emulated Spectrum, for the screen it
// shows; that screen wins over a guess.
std::optional<std::vector<std::uint8_t>> ContainedScreen(int Fd, const std::string& Path,
                                                         std::size_t Size,
                                                         containers::TFormat Format,
                                                         std::string& Why) {
  if (Format == containers::TFormat::Trd || Format == containers::TFormat::Scl)
    return TrDosScreen(Fd, Size, Format, Why);
  const auto bytes = ReadWhole(Fd, Size, Why);
  if (!bytes) return std::nullopt;
  auto found = containers::ScreenIn(Format, *bytes);
  if (found.HasScreen() && !found.Guessed) return std::move(found.Screen);
  Why = found.Why;
  const bool playable =
      containers::IsATape(Format) && containers::TapeEntries(Format, *bytes).Why.empty();
  auto loaded = playable ? LoadedScreen(Path, Why) : std::nullopt;
  if (loaded) return loaded;
  if (found.HasScreen()) return std::move(found.Screen);
  return std::nullopt;
}

// The picture that the regular file at Path, open as Fd, holds, read by
// the reader its name, first bytes and size choose; otherwise nothing and
// why. A file of a length its reader never takes is not read.
std::optional<screen_picture::TPicture> PictureIn(int Fd, const std::string& Path,
                                                  std::size_t Size, std::string& Why) {
  const THead head = readers::NameChooses(Path) ? THead{} : HeadOf(Fd);
  const auto reader = readers::ReaderFor(Path, head.View(), Size);
  if (reader.Refused()) {
    Why = reader.Why;
    return std::nullopt;
  }
  if (reader.Kind == readers::TKind::Art) return ArtPicture(Fd, Size, *reader.Art, Why);
  const auto screen = reader.Kind == readers::TKind::Screen
                          ? ScreenFile(Fd, Size, Why)
                          : ContainedScreen(Fd, Path, Size, reader.Container, Why);
  if (!screen) return std::nullopt;
  return screen_picture::Decode(*screen);
}

// The picture that INPUT gives: a screen file's, one of the art scene's
// formats, or the screen a tape, snapshot or disk image holds; otherwise
// one line on standard error and nothing.
std::optional<screen_picture::TPicture> ReadPicture(const std::string& Input) {
  const auto path = thumbnail::PathOf(Input);
  const auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "scrkiv-thumbnailer: %s: %s\n", Input.c_str(), why.c_str());
    return std::nullopt;
  };
  if (!path) return refuse("not a local file");
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat status {};
  std::optional<screen_picture::TPicture> picture;
  std::string why;
  if (::fstat(fd, &status) != 0)
    why = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    why = "not a regular file";
  else
    picture = PictureIn(fd, *path, static_cast<std::size_t>(status.st_size), why);
  ::close(fd);
  if (!picture) return refuse(why);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = Parse(argc, argv);
  if (!arguments) {
    Usage();
    return kUsageError;
  }
  auto picture = ReadPicture(arguments->Input);
  if (!picture) return kNoThumbnail;
  try {
    const auto thumbnail = scaling::Scale(std::move(*picture), arguments->Size);
    thumbnail::WriteInPlace(arguments->Output, thumbnail::EncodePng(thumbnail));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "scrkiv-thumbnailer: %s: %s\n", arguments->Output.c_str(),
                 error.what());
    return kNoThumbnail;
  }
  return 0;
}
