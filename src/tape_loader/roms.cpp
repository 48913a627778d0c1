/*
 * Turns candidate paths into ROM images, taking a file for what its contents show and not for its
 * name. The searches all end in LoadRom, which gives nothing for a file that doesn't fit, so a
 * search just moves on to the next candidate. No state is kept between calls: each search reads
 * the files again.
 */
#include "roms.h"

#include <algorithm>

#include "load_file.h"
#include "sha1.h"

namespace tape_loader {
std::optional<TRom> LoadRom(const std::string& Path, TRomKind Kind) {
  std::string why;
  const auto bytes = LoadFile(Path.c_str(), kRomBytes, why);
  if (!bytes || bytes->size() != kRomBytes) return std::nullopt;
  // An unknown digest gives nullopt, which differs from every Kind, so it is refused too; OpenSe
  // is held to the length alone.
  if (Kind != TRomKind::OpenSe && SinclairRomOf(*bytes) != Kind) return std::nullopt;
  TRom rom{.Kind = Kind};
  std::copy(bytes->begin(), bytes->end(), rom.Bytes.begin());
  return rom;
}

std::optional<TRomKind> SinclairRomOf(std::span<const std::uint8_t> Bytes) {
  if (Bytes.size() != kRomBytes) return std::nullopt;
  const std::string digest = HexOf(Sha1(Bytes));
  // The digest is compared as text, so the constants must keep the letter case that HexOf writes.
  for (const auto& [kind, known] : {std::pair{TRomKind::Sinclair48, kSinclair48Sha1},
                                    {TRomKind::Sinclair128Editor, kSinclair128EditorSha1},
                                    {TRomKind::Sinclair128Basic, kSinclair128BasicSha1}})
    if (digest == known) return kind;
  return std::nullopt;
}

std::optional<TRom> FindSinclairRom(TRomKind Kind,
                                    const std::vector<std::string>& Offered,
                                    const TRomPlaces& Places) {
  const char* name = Kind == TRomKind::Sinclair48          ? kSinclair48Name
                     : Kind == TRomKind::Sinclair128Editor ? kSinclair128EditorName
                                                           : kSinclair128BasicName;
  // Offered files come first, so a caller's copy wins over one in the folders.
  std::vector<std::string> candidates = Offered;
  for (const auto& folder : Places.SinclairFolders)
    candidates.push_back(folder + "/" + name);
  for (const auto& candidate : candidates)
    if (auto rom = LoadRom(candidate, Kind)) return rom;
  return std::nullopt;
}

std::optional<TRom> ChooseRom(const std::vector<std::string>& Offered, std::string& Why,
                              const TRomPlaces& Places) {
  if (auto rom = FindSinclairRom(TRomKind::Sinclair48, Offered, Places)) return rom;
  if (auto rom = LoadRom(Places.OpenSe, TRomKind::OpenSe)) return rom;
  // Why is set only here, when both searches have failed.
  Why = "no 48K ROM at " + Places.OpenSe;
  return std::nullopt;
}

std::optional<TRoms128> FindRoms128(const std::vector<std::string>& Offered,
                                    const TRomPlaces& Places) {
  // The two are sought separately, so they may come from different folders.
  const auto editor = FindSinclairRom(TRomKind::Sinclair128Editor, Offered, Places);
  const auto basic = FindSinclairRom(TRomKind::Sinclair128Basic, Offered, Places);
  if (!editor || !basic) return std::nullopt;
  return TRoms128{editor->Bytes, basic->Bytes};
}

}  // namespace tape_loader
