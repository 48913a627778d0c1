// The screen that a ZX Spectrum tape, snapshot or disk image holds: the
// loading screen of a tape or disk, the screen a snapshot was showing. Each
// reader works on the file's bytes in memory and knows no file, toolkit or
// PNG; what it finds is handed on as the bytes of a screen file, so that it
// is drawn exactly as a screen file of that layout is (screen::LayoutOf).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace containers {

enum class TFormat { Tap, Tzx, Pzx, Sna, Z80, Szx, Trd, Scl, Dsk };

// Whether Format is a tape's, which a Spectrum can load (the others are
// snapshots and disk images).
constexpr bool IsATape(TFormat Format) {
  return Format == TFormat::Tap || Format == TFormat::Tzx || Format == TFormat::Pzx;
}

// No real file of these formats comes near this: the largest, a TR-DOS or
// +3 disk image, is under a mebibyte. Larger files are refused unread.
inline constexpr std::size_t kLargestContainer = 16 << 20;

// A screen found, as the bytes of a screen file (6912 bytes for a plain
// screen; a Timex or ULAplus layout's length where the snapshot says so),
// or, when there is none, one line that says why.
struct TFound {
  std::vector<std::uint8_t> Screen;
  std::string Why;
  // Whether the screen is a guess: a tape's headerless block of a screen's
  // length, which the tape's code may load anywhere, or not show.
  bool Guessed = false;
  bool HasScreen() const { return !Screen.empty(); }
};
TFound Found(std::span<const std::uint8_t> Screen);
TFound NotFound(std::string Why);

// What the desktop knows a format by: the extension that names its files
// and its type.
struct TNames {
  TFormat Format;
  std::string_view Extension;
  std::string_view MimeType;
};
// Every format's names, one entry each.
std::span<const TNames> AllFormats();

// The format that a file's first bytes announce: TZX, PZX, SZX, SCL and
// DSK images carry a signature; TAP, SNA, Z80 and TRD files have none.
std::optional<TFormat> FormatBySignature(std::span<const std::uint8_t> Head);
// The extension of a path's last name, in lower case ("" for none).
std::string ExtensionOf(std::string_view Path);
// The format that a file's name gives by its extension, in any case.
std::optional<TFormat> FormatByName(std::string_view Path);
// The format of a file: its signature where it has one, else its name.
std::optional<TFormat> FormatOf(std::string_view Path,
                                std::span<const std::uint8_t> Head);

// The screen that a file of Format holds.
TFound ScreenIn(TFormat Format, std::span<const std::uint8_t> File);

// A tape's blocks as they are stored, for playing the tape: each block's
// kind (a TZX block's ID; a PZX block's 4-letter tag as a little-endian
// number; 0 for a TAP block) and its body, whose length the file gave and
// which has been checked to lie inside the file. A TAP block's body is the
// data the ROM loads: flag, data, checksum.
struct TTapeEntry {
  std::uint32_t Kind;
  std::span<const std::uint8_t> Body;
};
struct TTapeEntries {
  std::vector<TTapeEntry> Entries;
  std::string Why;  // why the tape could not be read, when it could not
};
TTapeEntries TapeEntries(TFormat Format, std::span<const std::uint8_t> File);
// The entries point into File: bytes that die with the call are refused.
TTapeEntries TapeEntries(TFormat Format, std::vector<std::uint8_t>&& File) = delete;

// TR-DOS images (TRD, SCL) say in a catalogue at their start where the
// screen file lies, so that a reader needs only the catalogue and the
// screen's bytes of an image of up to 640 KiB. The catalogue lies within
// the first CatalogueBytes; from them, where the screen starts (the file's
// Offset, when it lies inside) and, for a screen that lies past the end,
// or for none, why.
inline constexpr std::size_t kTrDosCatalogueBytes = 9 + 255 * 14;  // SCL's largest
struct TScreenPlace {
  std::optional<std::size_t> Offset;
  std::string Why;
};
TScreenPlace TrDosScreenPlace(TFormat Format, std::span<const std::uint8_t> Catalogue);

// The readers, by family (tapes.cpp, snapshots.cpp, disks.cpp).
TFound ScreenOfTap(std::span<const std::uint8_t> File);
TFound ScreenOfTzx(std::span<const std::uint8_t> File);
TFound ScreenOfPzx(std::span<const std::uint8_t> File);
TFound ScreenOfSna(std::span<const std::uint8_t> File);
TFound ScreenOfZ80(std::span<const std::uint8_t> File);
TFound ScreenOfSzx(std::span<const std::uint8_t> File);
TFound ScreenOfTrd(std::span<const std::uint8_t> File);
TFound ScreenOfScl(std::span<const std::uint8_t> File);
TFound ScreenOfDsk(std::span<const std::uint8_t> File);

}  // namespace containers
