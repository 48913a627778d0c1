// Loading a tape on an emulated Spectrum for the screen it shows, in
// scrkiv-tape-loader's process of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace thumbnailer {

// The loading screen that Path's tape shows when it is loaded, as a screen
// file's bytes; or, in Why, what the loader said.
std::optional<std::vector<std::uint8_t>> LoadedScreen(const std::string& Path,
                                                      std::string& Why);

}  // namespace thumbnailer
