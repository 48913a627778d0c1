// What the glycin loader reads, by the type glycin names a file with: the
// screen and each of the art scene's formats, as the GdkPixbuf loaders
// read them. Pure functions of the bytes; the D-Bus side is main.cpp's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen_picture.h"

namespace glycin_loader {

// Every type the loader reads, for glycin's configuration.
std::vector<std::string> MimeTypes();

// The most bytes a file of the type holds, so that no more are read; 0 for
// a type the loader does not read.
std::size_t LargestFile(std::string_view MimeType);

// The format's name for people ("ZX Spectrum screen").
std::string FormatName(std::string_view MimeType);

// Why a file of the type longer than LargestFile is refused.
std::string TooLong(std::string_view MimeType);

// The picture a whole file's bytes hold, or nothing and, in Why, why.
std::optional<screen_picture::TPicture> PictureOf(std::string_view MimeType,
                                                  std::span<const std::uint8_t> Bytes,
                                                  std::string& Why);

// glycin's configuration of a loader at Exec for every type: a group each.
std::string Configuration(std::string_view Exec);

}  // namespace glycin_loader
