// Each family of formats: a file's bytes to its picture, or nothing and why.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pictures.h"

namespace pictures {

using TBytes = std::span<const std::uint8_t>;

// gigascreen.cpp
std::optional<TPicture> GigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why);
std::optional<TPicture> MultiArtistPicture(TBytes Bytes, const TPalette& Palette,
                                           std::string& Why);
std::optional<TPicture> LowResGigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                                std::string& Why);
std::optional<TPicture> TimexHiResGigascreenPicture(TBytes Bytes, const TPalette& Palette,
                                                    std::string& Why);
// next.cpp
std::optional<TPicture> NextImagePicture(TBytes Bytes, std::string& Why);
std::optional<TPicture> NextLayer2Picture(TBytes Bytes, std::string& Why);
// multicolour.cpp: attributes for strips StripHeight rows high.
std::optional<TPicture> MulticolourPicture(TBytes Bytes, int StripHeight,
                                           bool RowsInOrder, const TPalette& Palette,
                                           std::string& Why);
// border_screens.cpp
std::optional<TPicture> BorderScreenPicture(TBytes Bytes, int StripHeight,
                                            const TPalette& Palette, std::string& Why);
std::optional<TPicture> TrefiBorderScreenPicture(TBytes Bytes, const TPalette& Palette,
                                                 std::string& Why);
// small_formats.cpp
std::optional<TPicture> TricolourPicture(TBytes Bytes, const TPalette& Palette,
                                         std::string& Why);
std::optional<TPicture> AttributesPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why);
std::optional<TPicture> CharactersPicture(TBytes Bytes, const TPalette& Palette,
                                          std::string& Why);

// Whether Bytes start with one of Format's signatures.
bool HasSignatureOf(TFormat Format, TBytes Bytes);

// Whether Bytes are Length long; Why says not, with the format's Name.
bool HasLength(TBytes Bytes, std::size_t Length, std::string_view Name, std::string& Why);

}  // namespace pictures
