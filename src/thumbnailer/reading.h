// Reading the parts of a file that a reader needs, with the heap made
// ready for them and for the work after them: the whole file, a TR-DOS
// image's catalogue and screen, a screen file's screen, an art format's
// picture, the first bytes the choice of reader looks at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "containers.h"
#include "pictures.h"
#include "readers.h"
#include "screen_picture.h"

namespace thumbnailer {

// All of a regular file's bytes, or why not (files::ReadWhole), the heap
// made ready first.
std::optional<std::vector<std::uint8_t>> ReadWhole(int Fd, std::size_t Size,
                                                   std::string& Why);

// A TR-DOS image's screen, reading only its catalogue and the screen.
std::optional<std::vector<std::uint8_t>> TrDosScreen(int Fd, std::size_t Size,
                                                     containers::TFormat Format,
                                                     std::string& Why);

// A screen file's bytes: the file's own, when it holds a screen.
std::optional<std::vector<std::uint8_t>> ScreenFile(int Fd, std::size_t Size,
                                                    std::string& Why);

// The picture of a file in one of the art scene's formats.
std::optional<screen_picture::TPicture> ArtPicture(int Fd, std::size_t Size,
                                                   const pictures::TFacts& Format,
                                                   std::string& Why);

// A file's first bytes, as many as there are up to those the choice of
// reader looks at.
struct THead {
  std::array<std::uint8_t, readers::kHeadBytes> Bytes{};
  std::size_t Size = 0;
  std::span<const std::uint8_t> View() const { return std::span(Bytes).first(Size); }
};
THead HeadOf(int Fd);

}  // namespace thumbnailer
