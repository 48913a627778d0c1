// What one GdkPixbuf loader module reads, for the glue that every module
// shares (module.cpp): its name and types for GdkPixbuf's list, the most
// bytes a file of it holds, and its picture of the bytes. Each module is
// its own shared object, and GdkPixbuf tells a module nothing of the file
// but its bytes, so a format that only a name tells apart from another of
// the same length has a module of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen_picture.h"

namespace module {

struct TModule {
  std::string Name, Description;
  std::vector<std::string> MimeTypes, Extensions;
  std::vector<std::string> Signatures;  // at the file's start, if it has one
  std::size_t LargestFile;
  // Why bytes are refused: More says they were more than LargestFile.
  std::string (*Refusal)(std::size_t Size, bool More, const std::string& Why);
  // The picture of a whole file's bytes, or nothing and, in Why, why.
  std::optional<screen_picture::TPicture> (*PictureOf)(
      std::span<const std::uint8_t> Bytes, std::string& Why);
};

// The module's own, defined once in each module.
const TModule& ThisModule();

}  // namespace module
