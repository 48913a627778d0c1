// Reading a regular file that is open, whole or in part, for the programs
// that read what they are given once and must not take a file that changes
// under them for what it was (the thumbnailer, the tape loader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace files {

// All Size bytes of the file open as Fd, from where it stands, or why not:
// one byte more is asked for, to see the file end where its size said. A
// file that ends sooner or later "changed while it was read".
std::optional<std::vector<std::uint8_t>> ReadWhole(int Fd, std::size_t Size,
                                                   std::string& Why);

// Buffer's length of bytes from Offset on, or why not (a file that ends
// before them changed while it was read).
bool ReadAt(int Fd, std::size_t Offset, std::span<std::uint8_t> Buffer, std::string& Why);

}  // namespace files
