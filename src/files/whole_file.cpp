/*
 * Both functions gather short reads until the buffer is full, retry a read that a signal
 * interrupted, and give a failure's reason in Why. ReadWhole moves the descriptor's position;
 * ReadAt, through pread, leaves it alone.
 */
#include "whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {
namespace {

constexpr const char* kChanged = "changed while it was read";

// Reads into Buffer until it is full or the file ends: the count, or -1
// with errno set.
ssize_t ReadUpTo(int Fd, std::span<std::uint8_t> Buffer) {
  std::size_t total = 0;
  while (total < Buffer.size()) {
    const ssize_t got = ::read(Fd, Buffer.data() + total, Buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // An early end is no error here: the short count goes back for ReadWhole to compare.
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWhole(int Fd, std::size_t Size,
                                                   std::string& Why) {
  std::vector<std::uint8_t> bytes(Size + 1);
  const ssize_t got = ReadUpTo(Fd, bytes);
  if (got < 0) {
    Why = std::strerror(errno);
    return std::nullopt;
  }
  // With Size 100 the buffer holds 101: a count of 99 or 101 is refused, and 100 shows the end was
  // met.
  if (static_cast<std::size_t>(got) != Size) {
    Why = kChanged;
    return std::nullopt;
  }
  bytes.resize(Size);
  return bytes;
}

bool ReadAt(int Fd, std::size_t Offset, std::span<std::uint8_t> Buffer,
            std::string& Why) {
  std::size_t total = 0;
  while (total < Buffer.size()) {
    const ssize_t got = ::pread(Fd, Buffer.data() + total, Buffer.size() - total,
                                static_cast<off_t>(Offset + total));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended with bytes still wanted, and errno says nothing then.
    if (got <= 0) {
      Why = got < 0 ? std::strerror(errno) : kChanged;
      return false;
    }
    total += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace files
