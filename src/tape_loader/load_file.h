// Reading the loader's two inputs, the tape and the ROM, and what the tape
// asks to be typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "containers.h"

namespace tape_loader {

// A regular file's bytes, when it holds at most Most of them; or why not.
std::optional<std::vector<std::uint8_t>> LoadFile(const char* Path, std::size_t Most,
                                                  std::string& Why);

// Whether the first file on a tape is a CODE file (then LOAD "" CODE is
// typed; LOAD "" loads only a program): its first standard header says so.
bool FirstFileIsCode(containers::TFormat Format, std::span<const std::uint8_t> Tape);

}  // namespace tape_loader
