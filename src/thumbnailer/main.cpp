// scrkiv-thumbnailer: makes a PNG thumbnail of a ZX Spectrum screen file, or
// of the screen a tape, snapshot or disk image holds, for the desktop's
// thumbnail services.
// Usage: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "containers.h"
#include "pictures.h"
#include "png_file.h"
#include "readers.h"
#include "scaling.h"
#include "thumbnail.h"
#include "time_limits.h"
#include "whole_file.h"

namespace {

constexpr int kDefaultSize = 256, kLargestSize = 4096;
constexpr int kNoThumbnail = 1, kUsageError = 2;
// What a thumbnail up to 256 needs at most: a hi-res picture (512 pixels
// by 192 stored lines, 384 KiB), then the PNG's filtered rows and its
// deflated stream (up to 144 KiB each).
constexpr std::size_t kWorkingMemory = 600 << 10;
// Files larger than this (no real tape or disk image) find the rest of the
// heap as they touch it.
constexpr std::size_t kLargestPrepared = 1 << 20;

struct TArguments {
  int Size = kDefaultSize;
  std::string Input, Output;
};

void Usage() { std::fputs("usage: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT\n", stderr); }

std::optional<int> SizeOf(const char* Text) {
  char* end = nullptr;
  errno = 0;
  const long size = std::strtol(Text, &end, 10);
  if (errno != 0 || end == Text || *end != '\0' || size < 1 || size > kLargestSize)
    return std::nullopt;
  return static_cast<int>(size);
}

std::optional<TArguments> Parse(int argc, char** argv) {
  TArguments arguments;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-s" && i + 1 < argc) {
      const auto size = SizeOf(argv[++i]);
      if (!size) return std::nullopt;
      arguments.Size = *size;
    } else if (argument == "--") {
      files.insert(files.end(), argv + i + 1, argv + argc);
      break;
    } else if (argument.size() > 1 && argument.front() == '-') {
      return std::nullopt;
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2) return std::nullopt;
  arguments.Input = files[0];
  arguments.Output = files[1];
  return arguments;
}

// Makes Bytes of the heap ready before the work needs them. In a virtual
// machine a first touch of a page costs tens of microseconds (a trap, then
// the page zeroed); most of a thumbnail's time went to the few hundred
// first touches of the picture's memory. One request to the kernel
// prepares them all at a fraction of that. The heap keeps what is freed
// (no trimming, no separate mapping for large blocks), so that the picture
// and the PNG's buffers are then made in memory already there. Where the
// kernel does not know the request, the pages are touched as before.
void PrepareMemory(std::size_t Bytes) {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  void* block = std::malloc(Bytes);
  if (!block) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + Bytes) / page * page;
  if (end > start)
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
  std::free(block);
}

// All of a regular file's bytes, or why not (files::ReadWhole). The heap
// is made ready for them and for the work after them first (a tape or disk image is a few
// hundred KiB, whose pages would otherwise be first touched one by one).
std::optional<std::vector<std::uint8_t>> ReadWhole(int Fd, std::size_t Size,
                                                   std::string& Why) {
  PrepareMemory(kWorkingMemory + std::min(Size, kLargestPrepared));
  return files::ReadWhole(Fd, Size, Why);
}

// A TR-DOS image's screen: its catalogue, at the image's start, says where
// the screen lies, and those two parts alone are read (an image is up to
// 640 KiB, a screen 6912 bytes).
std::optional<std::vector<std::uint8_t>> TrDosScreen(int Fd, std::size_t Size,
                                                     containers::TFormat Format,
                                                     std::string& Why) {
  PrepareMemory(kWorkingMemory);
  std::vector<std::uint8_t> catalogue(std::min(Size, containers::kTrDosCatalogueBytes));
  if (!files::ReadAt(Fd, 0, catalogue, Why)) return std::nullopt;
  const auto place = containers::TrDosScreenPlace(Format, catalogue);
  Why = place.Why;
  if (!place.Offset || *place.Offset > Size ||
      Size - *place.Offset < screen::kScreenBytes)
    return std::nullopt;
  std::vector<std::uint8_t> screenBytes(screen::kScreenBytes);
  if (!files::ReadAt(Fd, *place.Offset, screenBytes, Why)) return std::nullopt;
  return screenBytes;
}

std::string NotAScreen(std::size_t Size) {
  return "not a screen file (" + std::to_string(Size) + " bytes)";
}

// A screen file's bytes: the file's own, when it holds a screen
// (screen::ScreenOf), copied out.
std::optional<std::vector<std::uint8_t>> ScreenFile(int Fd, std::size_t Size,
                                                    std::string& Why) {
  auto bytes = ReadWhole(Fd, Size, Why);
  if (!bytes) return std::nullopt;
  const auto screen = screen::ScreenOf(*bytes);
  if (!screen) {
    Why = NotAScreen(Size);
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(screen->begin(), screen->end());
}

// The program that loads a tape on an emulated Spectrum, installed in
// libexec beside this one's bin, or beside this one in a build.
std::optional<std::string> TapeLoader() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const char* relative :
       {"../libexec/scrkiv/scrkiv-tape-loader", "scrkiv-tape-loader"}) {
    const auto loader = self.parent_path() / relative;
    if (::access(loader.c_str(), X_OK) == 0) return loader.string();
  }
  return std::nullopt;
}

// The ROM files in the user's own folder for them, which the tape loader
// takes where they are Sinclair's (it knows them by their SHA-1):
// $XDG_DATA_HOME/scrkiv/roms, or ~/.local/share/scrkiv/roms. The loader
// sees no environment, so it is told of them here.
std::vector<std::string> UsersRoms() {
  std::filesystem::path folder;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && dataHome[0] == '/')
    folder = dataHome;
  else if (home && home[0] == '/')
    folder = std::filesystem::path(home) / ".local/share";
  else
    return {};
  folder /= "scrkiv/roms";
  std::vector<std::string> roms;
  for (const char* name : {"48.rom", "128-0.rom", "128-1.rom"}) {
    std::error_code error;
    const auto rom = folder / name;
    if (std::filesystem::is_regular_file(rom, error)) roms.push_back(rom.string());
  }
  return roms;
}

// Reads both of a child's pipes to their ends, for at most Seconds: false
// when that time ran out.
bool ReadPipes(int Out, int Errors, std::string& Output, std::string& ErrorText,
               int Seconds) {
  pollfd pipes[] = {{Out, POLLIN, 0}, {Errors, POLLIN, 0}};
  std::string* texts[] = {&Output, &ErrorText};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(pipes, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
      return false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || !pipes[i].revents) continue;
      char buffer[8192];
      const ssize_t got = ::read(pipes[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        pipes[i].fd = -1;
        --open;
      } else if (texts[i]->size() < 65536) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  return true;
}

// The loading screen that Path's tape shows when it is loaded on an
// emulated Spectrum, which scrkiv-tape-loader does in a process of its
// own, with the user's ROMs and the path as its arguments (no shell) and no
// environment; or, in Why, what it said.
using limits::kMostLoadingSeconds;
std::optional<std::vector<std::uint8_t>> LoadedScreen(const std::string& Path,
                                                      std::string& Why) {
  const auto loader = TapeLoader();
  if (!loader) return std::nullopt;
  int out[2], errors[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  std::vector<std::string> words{*loader};
  for (const auto& rom : UsersRoms()) words.insert(words.end(), {"--rom", rom});
  words.insert(words.end(), {"--", Path});
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const std::string& program = words.front();
  char* environment[] = {nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr,
                                    arguments.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(errors[1]);
  std::string screen, said;
  const bool inTime =
      spawned == 0 && ReadPipes(out[0], errors[0], screen, said, kMostLoadingSeconds);
  ::close(out[0]);
  ::close(errors[0]);
  if (spawned != 0) return std::nullopt;
  if (!inTime) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (inTime && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      screen.size() == screen::kScreenBytes)
    return std::vector<std::uint8_t>(screen.begin(), screen.end());
  // What it said is "scrkiv-tape-loader: PATH: why".
  const std::string prefix = "scrkiv-tape-loader: " + Path + ": ";
  if (said.starts_with(prefix)) said.erase(0, prefix.size());
  while (!said.empty() && said.back() == '\n') said.pop_back();
  Why += "; loaded on an emulated Spectrum: " +
         (!inTime ? "no screen in " + std::to_string(kMostLoadingSeconds) + " s"
          : said.empty() || said.find('\n') != std::string::npos ? "it failed"
                                                                 : said);
  return std::nullopt;
}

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

// The picture of a file in one of the art scene's formats.
std::optional<screen_picture::TPicture> ArtPicture(int Fd, std::size_t Size,
                                                   pictures::TFormat Format,
                                                   std::string& Why) {
  const auto bytes = ReadWhole(Fd, Size, Why);
  if (!bytes) return std::nullopt;
  return pictures::PictureOf(Format, *bytes, pictures::OurPalette(), Why);
}

// A file's first bytes, as many as there are up to those the choice of
// reader looks at.
struct THead {
  std::array<std::uint8_t, readers::kHeadBytes> Bytes{};
  std::size_t Size = 0;
  std::span<const std::uint8_t> View() const { return std::span(Bytes).first(Size); }
};

THead HeadOf(int Fd) {
  THead head;
  ssize_t got;
  do got = ::pread(Fd, head.Bytes.data(), head.Bytes.size(), 0);
  while (got < 0 && errno == EINTR);
  head.Size = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  return head;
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
  if (reader.Kind == readers::TKind::Art) return ArtPicture(Fd, Size, reader.Art, Why);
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
