// libFuzzer target: the emulated Spectrum running any code. The input is
// a byte that picks the machine (0 modulo 3: a 48K on OpenSE BASIC; 1: a
// 48K on Sinclair's ROM; 2: a 128K, its memory paged as the code pages it;
// Sinclair's ROMs where the shared folder beside the project has them, else
// OpenSE BASIC's 48K), then a CODE file at 32768 that a BASIC loader loads
// and runs, after which the tape plays on. The machine must end within its
// time limit, whatever the code does, and give a screen only as a whole
// screen.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "container_check.h"
#include "machine.h"
#include "roms.h"
#include "support/loading_tapes.h"

namespace {

using container_check::Require;

const tape_loader::TRom& Rom(bool Sinclair) {
  static const auto opense =
      tape_loader::LoadRom(loading::kRomPath, tape_loader::TRomKind::OpenSe);
  static const auto sinclair = tape_loader::LoadRom(SCRKIV_SHARED_DIR "/roms/48.rom",
                                                    tape_loader::TRomKind::Sinclair48);
  if (!opense) std::abort();
  return Sinclair && sinclair ? *sinclair : *opense;
}

const std::optional<tape_loader::TRoms128>& Roms128() {
  static const auto roms =
      tape_loader::FindRoms128({}, {.SinclairFolders = {SCRKIV_SHARED_DIR "/roms"}});
  return roms;
}

constexpr tape_loader::TTime kLimit = 5 * tape_loader::kTStatesPerSecond;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const int machine = Data[0] % 3;
  const made::Bytes code(Data + 1, Data + std::min<std::size_t>(Size, 32001));
  std::vector<made::Bytes> blocks;
  loading::Add(blocks,
               loading::Program({loading::LoadCode(), loading::RandomizeUsr(32768)}));
  loading::Add(blocks, loading::CodeFile(32768, code));
  const auto tape = made::Tap(blocks);
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(containers::TFormat::Tap, tape, why);
  Require(player.has_value());
  const tape_loader::TLoadOptions options{.MostMachineTime = kLimit};
  const auto loaded =
      machine == 2 && Roms128()
          ? tape_loader::LoadTapeOn128(*Roms128(), std::move(*player), options)
          : tape_loader::LoadTape(Rom(machine == 1), std::move(*player), false, options);
  // Within a frame of the limit, the 128K's being the longer.
  Require(loaded.MachineTime < kLimit + 70908 + 100);
  Require(loaded.Screen.has_value() == loaded.Why.empty());
  return 0;
}
