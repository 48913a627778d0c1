// The facts of a ZX Spectrum screen that every program reading screens
// shares: the picture's size, the parts of the file, and which files can be
// screens at all. Each is written here once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace screen {

inline constexpr int kWidth = 256, kHeight = 192;  // pixels

inline constexpr std::size_t kBitmapBytes = 6144;    // one bit a pixel
inline constexpr std::size_t kAttributeBytes = 768;  // one byte an 8 x 8 colour cell
inline constexpr std::size_t kScreenBytes = kBitmapBytes + kAttributeBytes;  // 6912

// The colour entries (0 to 7, or 8 to 15 for the bright ones) of an
// attribute byte's ink (bits 0-2) and paper (bits 3-5): BRIGHT (bit 6)
// picks the bright eight; FLASH (bit 7) is left alone.
constexpr unsigned InkEntry(std::uint8_t Attribute) {
  return (Attribute & 7u) | (Attribute >> 3 & 8u);
}
constexpr unsigned PaperEntry(std::uint8_t Attribute) {
  return (Attribute >> 3 & 7u) | (Attribute >> 3 & 8u);
}

// Where pixel row Y's first byte lies in the bitmap, which interleaves its
// rows by thirds of the screen and by the rows of each cell.
constexpr std::size_t BitmapRowOffset(std::size_t Y) {
  return (Y & 0xC0) << 5 | (Y & 0x07) << 8 | (Y & 0x38) << 2;
}

// Files of 6144 to 6976 bytes are the Spectrum's own screen: a bitmap alone,
// a whole screen, or one followed by ULAplus's 64 palette registers. Files
// of 12288 and 12289 bytes are the Timex machines' hi-colour and hi-res
// screens, 12352 and 12353 the same with a palette. Anything else (a
// Windows screensaver, which shares the .scr name) is not taken for one.
inline constexpr std::size_t kPaletteBytes = 64;
inline constexpr std::size_t kHiColourBytes = 2 * kBitmapBytes;  // bitmap, then colours
inline constexpr std::size_t kHiResBytes =
    2 * kBitmapBytes + 1;  // two bitmaps, colour byte

// The type the desktop knows screen files by, and their name for people.
inline constexpr std::string_view kMimeType = "image/x-zx-spectrum-screen";
inline constexpr std::string_view kFormatName = "ZX Spectrum screen";

// What a screen file holds, which its length alone tells.
enum class TLayout {
  Plain,                // the bitmap and up to 768 attribute bytes, 16 colours
  PlainWithPalette,     // a whole screen and 64 ULAplus registers
  HiColour,             // the bitmap, then an attribute for each 8 x 1 strip
  HiColourWithPalette,  // the same and 64 ULAplus registers
  HiRes,                // two bitmaps side by side, byte by byte, and a colour byte
  HiResWithPalette,     // the same and 64 ULAplus registers
};

constexpr std::optional<TLayout> LayoutOf(std::size_t FileSize) {
  if (FileSize >= kBitmapBytes && FileSize < kScreenBytes + kPaletteBytes)
    return TLayout::Plain;
  switch (FileSize) {
    case kScreenBytes + kPaletteBytes:
      return TLayout::PlainWithPalette;
    case kHiColourBytes:
      return TLayout::HiColour;
    case kHiColourBytes + kPaletteBytes:
      return TLayout::HiColourWithPalette;
    case kHiResBytes:
      return TLayout::HiRes;
    case kHiResBytes + kPaletteBytes:
      return TLayout::HiResWithPalette;
    default:
      return std::nullopt;
  }
}

constexpr bool IsHiRes(TLayout Layout) {
  return Layout == TLayout::HiRes || Layout == TLayout::HiResWithPalette;
}

// The picture's size: hi-res screens are 512 pixels across, and each of
// their 192 lines is shown twice, keeping the 4:3 shape a television gave.
struct TPictureSize {
  int Width, Height;
};
constexpr TPictureSize PictureSizeOf(TLayout Layout) {
  return IsHiRes(Layout) ? TPictureSize{2 * kWidth, 2 * kHeight}
                         : TPictureSize{kWidth, kHeight};
}

inline constexpr std::size_t kSmallestScreen = kBitmapBytes;
inline constexpr std::size_t kLargestScreen = kHiResBytes + kPaletteBytes;
constexpr bool CanBeAScreen(std::size_t FileSize) {
  return LayoutOf(FileSize).has_value();
}

// The lengths that screen files are saved at: a bitmap alone, a whole
// screen, and each layout with and without its palette. Bytes with no name
// to go by are taken for a screen only at one of these (a file named .scr
// at any length of the plain range), so that other formats' small files
// stay theirs.
inline constexpr std::size_t kScreenFileLengths[] = {
    kBitmapBytes,   kScreenBytes, kScreenBytes + kPaletteBytes,
    kHiColourBytes, kHiResBytes,  kHiColourBytes + kPaletteBytes,
    kLargestScreen};
constexpr bool IsAScreenFilesLength(std::size_t Size) {
  return std::find(std::begin(kScreenFileLengths), std::end(kScreenFileLengths), Size) !=
         std::end(kScreenFileLengths);
}

// Offset of the bitmap byte for pixels 8 * Column to 8 * Column + 7 of line
// Y, in BitmapRowOffset's order of rows. Timex hi-colour attributes and the
// second hi-res bitmap use the same order.
constexpr std::size_t BitmapOffset(int Column, int Y) {
  return BitmapRowOffset(static_cast<std::size_t>(Y)) + static_cast<std::size_t>(Column);
}

// A screen saved to a +3 disk or through esxDOS (SAVE "name" SCREEN$) comes
// after a 128-byte +3DOS header: "PLUS3DOS", 0x1A, issue and version, the
// file's whole length, then +3 BASIC's header (type, code length, load
// address) and a checksum of the bytes before it. Numbers are little-endian.
inline constexpr std::size_t kPlus3HeaderBytes = 128;
inline constexpr std::string_view kPlus3Signature = "PLUS3DOS\x1a";
inline constexpr std::uint8_t kPlus3CodeType = 3;
inline constexpr unsigned kScreenAddress = 16384;  // where the screen's memory starts
// The longest file that can hold a screen: one behind a +3DOS header.
inline constexpr std::size_t kLargestFile = kPlus3HeaderBytes + kLargestScreen;
// Whether a file of this size can hold a screen, bare or behind a header:
// any other size says no screen without a look at its bytes.
constexpr bool MayHoldAScreen(std::size_t FileSize) {
  return CanBeAScreen(FileSize) ||
         (FileSize > kPlus3HeaderBytes && CanBeAScreen(FileSize - kPlus3HeaderBytes));
}

namespace detail {

constexpr unsigned LittleEndian(std::span<const std::uint8_t> Bytes, std::size_t At,
                                int Size) {
  unsigned value = 0;
  for (int i = Size - 1; i >= 0; --i)
    value = value << 8 | Bytes[At + static_cast<std::size_t>(i)];
  return value;
}

// Whether File starts with the +3DOS signature, whole or cut short.
constexpr bool HasPlus3Signature(std::span<const std::uint8_t> File) {
  return File.size() >= kPlus3Signature.size() &&
         std::equal(kPlus3Signature.begin(), kPlus3Signature.end(), File.begin(),
                    [](char Signature, std::uint8_t Byte) {
                      return static_cast<std::uint8_t>(Signature) == Byte;
                    });
}

}  // namespace detail

// What a +3DOS header says of the CODE file behind it.
struct TPlus3Code {
  std::size_t FileBytes;  // the whole file's, header included
  std::size_t CodeBytes;
  std::size_t LoadAddress;
};

// The CODE file that Header, a file's first 128 bytes or more, is the +3DOS
// header of: the signature, the checksum of its first 127 bytes, and the
// type of a CODE file; nothing for any other header.
constexpr std::optional<TPlus3Code> Plus3CodeHeader(
    std::span<const std::uint8_t> Header) {
  if (Header.size() < kPlus3HeaderBytes || !detail::HasPlus3Signature(Header))
    return std::nullopt;
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < kPlus3HeaderBytes; ++i) sum += Header[i];
  if (sum % 256 != Header[kPlus3HeaderBytes - 1] || Header[15] != kPlus3CodeType)
    return std::nullopt;
  return TPlus3Code{detail::LittleEndian(Header, 11, 4),
                    detail::LittleEndian(Header, 16, 2),
                    detail::LittleEndian(Header, 18, 2)};
}

namespace detail {

// Whether File starts with a valid +3DOS header for a screen: a CODE file
// loaded at the screen's address, lengths that agree with the file's, and
// a screen's length of code.
constexpr bool HasScreenHeader(std::span<const std::uint8_t> File) {
  const auto code = Plus3CodeHeader(File);
  return code && code->LoadAddress == kScreenAddress && code->FileBytes == File.size() &&
         code->CodeBytes == File.size() - kPlus3HeaderBytes &&
         CanBeAScreen(code->CodeBytes);
}

}  // namespace detail

// The screen that a file's bytes hold, for the programs that take only
// screens (the thumbnailer, the image loaders): the bytes after a valid
// +3DOS header, or all of them when they can be a screen by their length;
// nothing otherwise. A file that carries the +3DOS signature was saved
// behind a header: only a valid one gives a screen, or the header's bytes
// would be drawn as picture. (The viewer takes any file as it stands.)
constexpr std::optional<std::span<const std::uint8_t>> ScreenOf(
    std::span<const std::uint8_t> File) {
  if (detail::HasScreenHeader(File)) return File.subspan(kPlus3HeaderBytes);
  if (detail::HasPlus3Signature(File)) return std::nullopt;
  if (CanBeAScreen(File.size())) return File;
  return std::nullopt;
}

}  // namespace screen
