// libFuzzer target: the emulated Spectrum running any code. The input is
// a byte that picks the ROM (odd: Sinclair's, where the shared folder
// beside the project has it; else OpenSE BASIC), then a CODE file at 32768
// that a BASIC loader loads and runs, after which the tape plays on. The machine must end
// within its time limit, whatever the code does, and give a screen only as a whole
// screen.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "container_check.h"
#include "machine.h"
#include "support/loading_tapes.h"

namespace {

using container_check::Require;

std::optional<tape_loader::TRom> RomAt(const char* Path, tape_loader::TRomKind Kind) {
  tape_loader::TRom rom{.Kind = Kind};
  std::ifstream in(Path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(rom.Bytes.data()), rom.Bytes.size()))
    return std::nullopt;
  return rom;
}

const tape_loader::TRom& Rom(bool Sinclair) {
  static const auto opense = RomAt(loading::kRomPath, tape_loader::TRomKind::OpenSe);
  static const auto sinclair =
      RomAt(SCRKIV_SHARED_DIR "/roms/48.rom", tape_loader::TRomKind::Sinclair48);
  if (!opense) std::abort();
  return Sinclair && sinclair ? *sinclair : *opense;
}

constexpr tape_loader::TTime kLimit = 5 * tape_loader::kTStatesPerSecond;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const bool sinclair = Data[0] & 1;
  const made::Bytes code(Data + 1, Data + std::min<std::size_t>(Size, 32001));
  std::vector<made::Bytes> blocks;
  loading::Add(blocks,
               loading::Program({loading::LoadCode(), loading::RandomizeUsr(32768)}));
  loading::Add(blocks, loading::CodeFile(32768, code));
  const auto tape = made::Tap(blocks);
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(containers::TFormat::Tap, tape, why);
  Require(player.has_value());
  const auto loaded = tape_loader::LoadTape(Rom(sinclair), std::move(*player), false,
                                            {.MostMachineTime = kLimit});
  Require(loaded.MachineTime < kLimit + tape_loader::kFrameTStates + 100);
  Require(loaded.Screen.has_value() == loaded.Why.empty());
  return 0;
}
