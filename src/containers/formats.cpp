// Which container a file is, and the reader for it.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "bytes.h"
#include "containers.h"

namespace containers {

// The reason stays empty here, while NotFound fills it and leaves the screen empty. ScreenAmong
// sets Guessed afterwards when it picked a block without a matching header.
TFound Found(std::span<const std::uint8_t> Screen) {
  return TFound{{Screen.begin(), Screen.end()}, {}};
}
TFound NotFound(std::string Why) { return TFound{{}, std::move(Why)}; }

namespace {

// A text that marks a format: a signature, or a name's extension.
struct TMark {
  std::string_view Text;
  TFormat Format;
};
// SCL's "SINCLAIR" is followed by a file count; TRD images have no signature.
constexpr std::array kSignatures = {
    TMark{"ZXTape!\x1a", TFormat::Tzx}, TMark{"PZXT", TFormat::Pzx},
    TMark{"ZXST", TFormat::Szx},        TMark{"SINCLAIR", TFormat::Scl},
    TMark{"MV - CPC", TFormat::Dsk},    TMark{"EXTENDED CPC DSK File", TFormat::Dsk},
};

// Each format's extension and type, in the order of TFormat.
constexpr std::array<TNames, 9> kNames = {{
    {TFormat::Tap, "tap", "application/x-spectrum-tap"},
    {TFormat::Tzx, "tzx", "application/x-spectrum-tzx"},
    {TFormat::Pzx, "pzx", "application/x-spectrum-pzx"},
    {TFormat::Sna, "sna", "application/x-spectrum-sna"},
    {TFormat::Z80, "z80", "application/x-spectrum-z80"},
    {TFormat::Szx, "szx", "application/x-spectrum-szx"},
    {TFormat::Trd, "trd", "application/x-spectrum-trd"},
    {TFormat::Scl, "scl", "application/x-spectrum-scl"},
    {TFormat::Dsk, "dsk", "application/x-spectrum-dsk"},
}};

}  // namespace

// No entry begins with another, so the table's order does not matter. Head must hold 21 bytes for
// the longest one to match. Nothing found does not mean an unknown file: TAP, SNA, Z80 and TRD
// have no entry.
std::optional<TFormat> FormatBySignature(std::span<const std::uint8_t> Head) {
  const TBytes head(Head);
  for (const auto& signature : kSignatures)
    if (head.HasText(0, signature.Text)) return signature.Format;
  return std::nullopt;
}

std::string ExtensionOf(std::string_view Path) {
  const auto dot = Path.rfind('.');
  const auto slash = Path.rfind('/');
  // A dot before the last slash belongs to a directory: in "disks.trd/readme" the dot is at 5 and
  // the slash at 9, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "";
  std::string extension(Path.substr(dot + 1));
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F can be as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return extension;
}

// The table is in lower case, so "GAME.TAP" matches only because ExtensionOf lowers it.
std::optional<TFormat> FormatByName(std::string_view Path) {
  const std::string extension = ExtensionOf(Path);
  for (const auto& known : kNames)
    if (extension == known.Extension) return known.Format;
  return std::nullopt;
}

std::span<const TNames> AllFormats() { return kNames; }

std::optional<TFormat> FormatOf(std::string_view Path,
                                std::span<const std::uint8_t> Head) {
  // Content outranks the name: a file starting with "PZXT" but called game.tap is read as PZX.
  if (const auto bySignature = FormatBySignature(Head)) return bySignature;
  return FormatByName(Path);
}

TFound ScreenIn(TFormat Format, std::span<const std::uint8_t> File) {
  switch (Format) {
    case TFormat::Tap:
      return ScreenOfTap(File);
    case TFormat::Tzx:
      return ScreenOfTzx(File);
    case TFormat::Pzx:
      return ScreenOfPzx(File);
    case TFormat::Sna:
      return ScreenOfSna(File);
    case TFormat::Z80:
      return ScreenOfZ80(File);
    case TFormat::Szx:
      return ScreenOfSzx(File);
    case TFormat::Trd:
      return ScreenOfTrd(File);
    case TFormat::Scl:
      return ScreenOfScl(File);
    case TFormat::Dsk:
      return ScreenOfDsk(File);
  }
  // Reached only by a value outside the cases; without a default, compilers can warn when a new
  // format lacks one.
  return NotFound("not a known container");
}

}  // namespace containers
