// SHA-1, for telling a ROM file apart from any other: the loader runs a ROM
// only when its digest is that of a dump it knows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tape_loader {

using TSha1 = std::array<std::uint8_t, 20>;

TSha1 Sha1(std::span<const std::uint8_t> Bytes);
// The digest as 40 lower-case hex digits, as sha1sum prints it.
std::string HexOf(const TSha1& Digest);

}  // namespace tape_loader
