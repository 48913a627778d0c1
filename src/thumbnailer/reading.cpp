#include "reading.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "thumbnailer_limits.h"
#include "whole_file.h"

namespace thumbnailer {
namespace {

using limits::kLargestPrepared, limits::kWorkingMemory;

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

std::string NotAScreen(std::size_t Size) {
  return "not a screen file (" + std::to_string(Size) + " bytes)";
}

}  // namespace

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

// The picture of a file in one of the art scene's formats.
std::optional<screen_picture::TPicture> ArtPicture(int Fd, std::size_t Size,
                                                   const pictures::TFacts& Format,
                                                   std::string& Why) {
  const auto bytes = ReadWhole(Fd, Size, Why);
  if (!bytes) return std::nullopt;
  return pictures::PictureOf(Format, *bytes, pictures::OurPalette(), Why);
}

THead HeadOf(int Fd) {
  THead head;
  ssize_t got;
  do got = ::pread(Fd, head.Bytes.data(), head.Bytes.size(), 0);
  while (got < 0 && errno == EINTR);
  head.Size = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  return head;
}

}  // namespace thumbnailer
