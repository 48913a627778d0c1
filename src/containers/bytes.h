// A view of a file's bytes in which every read is checked against the end:
// each length, count and offset in these formats comes from the file, so
// none is trusted before it is compared with what is there. Like the span
// it holds, it is passed by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace containers {

class TBytes {
 public:
  constexpr explicit TBytes(std::span<const std::uint8_t> Bytes) : bytes_(Bytes) {}

  constexpr std::size_t Size() const { return bytes_.size(); }

  // Whether Count bytes from At are all there (no overflow for any value).
  constexpr bool Has(std::size_t At, std::size_t Count) const {
    return At <= bytes_.size() && Count <= bytes_.size() - At;
  }

  // The Width-byte little-endian number at At (Width 1 to 4), if it is there.
  constexpr std::optional<std::uint32_t> Number(std::size_t At, int Width) const {
    if (!Has(At, static_cast<std::size_t>(Width))) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = Width - 1; i >= 0; --i)
      value = value << 8 | bytes_[At + static_cast<std::size_t>(i)];
    return value;
  }
  constexpr std::optional<std::uint32_t> Byte(std::size_t At) const {
    return Number(At, 1);
  }
  constexpr std::optional<std::uint32_t> Word(std::size_t At) const {
    return Number(At, 2);
  }

  // Count bytes from At, if they are all there.
  constexpr std::optional<std::span<const std::uint8_t>> Slice(std::size_t At,
                                                               std::size_t Count) const {
    if (!Has(At, Count)) return std::nullopt;
    return bytes_.subspan(At, Count);
  }

  // Whether the bytes at At are Text, exactly.
  constexpr bool HasText(std::size_t At, std::string_view Text) const {
    if (!Has(At, Text.size())) return false;
    for (std::size_t i = 0; i < Text.size(); ++i)
      if (bytes_[At + i] != static_cast<std::uint8_t>(Text[i])) return false;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace containers
