/*
 * Opens a file and checks its type and size before reading it, and separately walks a tape's
 * entries to its first header.
 */
#include "load_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "whole_file.h"

namespace tape_loader {

std::optional<std::vector<std::uint8_t>> LoadFile(const char* Path, std::size_t Most,
                                                  std::string& Why) {
  // O_NONBLOCK keeps a FIFO with no writer from hanging the open; fstat then checks the very file
  // that is read.
  const int fd = ::open(Path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  std::optional<std::vector<std::uint8_t>> bytes;
  if (::fstat(fd, &status) != 0) {
    Why = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    Why = "not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > Most) {
    Why = "larger than any tape (" + std::to_string(status.st_size) + " bytes)";
  } else {
    bytes = files::ReadWhole(fd, static_cast<std::size_t>(status.st_size), Why);
  }
  ::close(fd);
  return bytes;
}

bool FirstFileIsCode(containers::TFormat Format, std::span<const std::uint8_t> Tape) {
  constexpr std::uint8_t kCodeType = 3;
  if (Format == containers::TFormat::Pzx) return false;
  for (const auto& entry : containers::TapeEntries(Format, Tape).Entries) {
    // A 0x10 entry has four bytes, pause and length, before its flag byte; other kinds give an
    // empty span, which the size test skips.
    const auto data = entry.Kind == 0 ? entry.Body
                      : entry.Kind == 0x10 && entry.Body.size() >= 4
                          ? entry.Body.subspan(4)
                          : std::span<const std::uint8_t>{};
    // 19 bytes: flag (0 for a header), 17 of header, whose first is the type, and checksum.
    if (data.size() == 19 && data[0] == 0) return data[1] == kCodeType;
  }
  return false;
}

}  // namespace tape_loader
