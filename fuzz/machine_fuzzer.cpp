// libFuzzer target: the emulated Spectrum running any code. The input is
// a CODE file at 32768 that a BASIC loader loads and runs, after which the
// tape plays on. The machine must end within its time limit, whatever the
// code does, and give a screen only as a whole screen.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "container_check.h"
#include "machine.h"
#include "support/loading_tapes.h"

namespace {

using container_check::Require;

const std::array<std::uint8_t, tape_loader::kRomBytes>& Rom() {
  static const auto rom = [] {
    std::array<std::uint8_t, tape_loader::kRomBytes> bytes{};
    std::ifstream in(loading::kRomPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) std::abort();
    return bytes;
  }();
  return rom;
}

constexpr tape_loader::TTime kLimit = 5 * tape_loader::kTStatesPerSecond;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const made::Bytes code(Data, Data + std::min<std::size_t>(Size, 32000));
  std::vector<made::Bytes> blocks;
  loading::Add(blocks,
               loading::Program({loading::LoadCode(), loading::RandomizeUsr(32768)}));
  loading::Add(blocks, loading::CodeFile(32768, code));
  const auto tape = made::Tap(blocks);
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(containers::TFormat::Tap, tape, why);
  Require(player.has_value());
  const auto loaded = tape_loader::LoadTape(Rom(), std::move(*player), false,
                                            {.MostMachineTime = kLimit});
  Require(loaded.MachineTime < kLimit + tape_loader::kFrameTStates + 100);
  Require(loaded.Screen.has_value() == loaded.Why.empty());
  return 0;
}
