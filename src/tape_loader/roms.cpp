#include "roms.h"

#include <algorithm>

#include "load_file.h"
#include "sha1.h"

namespace tape_loader {
namespace {

std::optional<TRom> RomAt(const std::string& Path, TRomKind Kind) {
  std::string why;
  const auto bytes = LoadFile(Path.c_str(), kRomBytes, why);
  if (!bytes || bytes->size() != kRomBytes) return std::nullopt;
  if (Kind != TRomKind::OpenSe && SinclairRomOf(*bytes) != Kind) return std::nullopt;
  TRom rom{.Kind = Kind};
  std::copy(bytes->begin(), bytes->end(), rom.Bytes.begin());
  return rom;
}

}  // namespace

std::optional<TRomKind> SinclairRomOf(std::span<const std::uint8_t> Bytes) {
  if (Bytes.size() != kRomBytes) return std::nullopt;
  if (HexOf(Sha1(Bytes)) == kSinclair48Sha1) return TRomKind::Sinclair48;
  return std::nullopt;
}

std::optional<TRom> ChooseRom(const std::vector<std::string>& Offered, std::string& Why,
                              const TRomPlaces& Places) {
  std::vector<std::string> candidates = Offered;
  for (const auto& folder : Places.SinclairFolders)
    candidates.push_back(folder + "/" + kSinclair48Name);
  for (const auto& candidate : candidates)
    if (auto rom = RomAt(candidate, TRomKind::Sinclair48)) return rom;
  if (auto rom = RomAt(Places.OpenSe, TRomKind::OpenSe)) return rom;
  Why = "no 48K ROM at " + Places.OpenSe;
  return std::nullopt;
}

}  // namespace tape_loader
