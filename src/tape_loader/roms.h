// The ROMs a tape can be loaded on, and where they are found. The free
// OpenSE BASIC ROM is always there (Debian's opense-basic); Sinclair's own
// 48K ROM, which commercial tapes were made for, is used where the user
// has it: from Debian's non-free spectrum-roms, or a copy of their own that
// the thumbnailer offers. A Sinclair ROM is run only when its SHA-1 is that
// of the known dump, so no other file is ever run as one.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tape_loader {

inline constexpr std::size_t kRomBytes = 16384;
using TRomBytes = std::array<std::uint8_t, kRomBytes>;

// How a ROM's editor takes the LOAD command: spelt out letter by letter
// (OpenSE BASIC), or as keyword keys (Sinclair BASIC's K mode: J is LOAD).
enum class TEditor { Letters, Keywords };

enum class TRomKind { OpenSe, Sinclair48, Sinclair128Editor, Sinclair128Basic };

struct TRom {
  TRomKind Kind = TRomKind::OpenSe;
  TRomBytes Bytes{};
  TEditor Editor() const {
    return Kind == TRomKind::OpenSe ? TEditor::Letters : TEditor::Keywords;
  }
};

inline constexpr char kOpenSeRomPath[] = "/usr/share/spectrum-roms/opense.rom";
// Where Debian's spectrum-roms puts Sinclair's ROMs (on Debian 12 and 13,
// the one package that installs them), and the same folder under
// /usr/local for a copy the administrator put there.
inline constexpr const char* kSinclairRomFolders[] = {"/usr/share/spectrum-roms",
                                                      "/usr/local/share/spectrum-roms"};
inline constexpr char kSinclair48Name[] = "48.rom";
inline constexpr char kSinclair48Sha1[] = "5ea7c2b824672e914525d1d5c419d71b84a426a2";
// The 128K's: ROM 0, the 128 editor and menu, and ROM 1, 48 BASIC.
inline constexpr char kSinclair128EditorName[] = "128-0.rom";
inline constexpr char kSinclair128EditorSha1[] =
    "4f4b11ec22326280bdb96e3baf9db4b4cb1d02c5";
inline constexpr char kSinclair128BasicName[] = "128-1.rom";
inline constexpr char kSinclair128BasicSha1[] =
    "80080644289ed93d71a1103992a154cc9802b2fa";

// The 128K's two ROMs: 0, the 128 editor and its menu, and 1, 48 BASIC.
struct TRoms128 {
  TRomBytes Editor{}, Basic{};
};

// The ROM of Kind in the file at Path: a regular file of a ROM's length
// and, for a Sinclair ROM, its known dump's SHA-1.
std::optional<TRom> LoadRom(const std::string& Path, TRomKind Kind);

// Which known Sinclair ROM Bytes are, by their SHA-1.
std::optional<TRomKind> SinclairRomOf(std::span<const std::uint8_t> Bytes);

// Where ChooseRom looks, besides the files it is offered.
struct TRomPlaces {
  std::vector<std::string> SinclairFolders{std::begin(kSinclairRomFolders),
                                           std::end(kSinclairRomFolders)};
  std::string OpenSe = kOpenSeRomPath;
};

// The ROM to load tapes on: Sinclair's 48K ROM, from the first of Offered
// (files the caller found) or of the places' Sinclair folders that holds
// the known dump; else OpenSE's; else none, with Why.
std::optional<TRom> ChooseRom(const std::vector<std::string>& Offered, std::string& Why,
                              const TRomPlaces& Places = {});
// Sinclair's ROM of Kind, from the first of Offered or of the places'
// Sinclair folders that holds its known dump.
std::optional<TRom> FindSinclairRom(TRomKind Kind,
                                    const std::vector<std::string>& Offered,
                                    const TRomPlaces& Places = {});
// The 128K's two ROMs, where both are found so.
std::optional<TRoms128> FindRoms128(const std::vector<std::string>& Offered,
                                    const TRomPlaces& Places = {});

}  // namespace tape_loader
