// libFuzzer target: the pulse generator. The first byte picks TZX or PZX;
// the rest follows the format's signature. The tape is played to its end
// or for ten minutes of tape time, taking the ROM's next block now and then
// as the loading routine does: time only goes forward, and playing ends.
// Its TZX hardware blocks are read for whether the tape refuses a 48K.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "container_check.h"
#include "tape_player.h"
#include "which_machine.h"

namespace {

using container_check::Require;
using tape_loader::TTime;

constexpr TTime kTenMinutes = 600 * 3500000ull;
constexpr int kMostSteps = 200000;

void Play(tape_loader::TTapePlayer& Player) {
  TTime now = 0;
  for (int step = 0; step < kMostSteps && now < kTenMinutes; ++step) {
    const TTime until = Player.LevelHoldsUntil(now);
    if (Player.Ended()) return;
    Require(until > now);
    now = until;
    if (step % 97 == 0 && Player.RomBlockAt(now)) {
      const TTime after = Player.SkipRomBlock();
      Require(after >= now);
      now = after;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  const bool pzx = Data[0] & 1;
  std::vector<std::uint8_t> file;
  const std::string signature = pzx ? std::string("PZXT\x02\0\0\0\x01\0", 10)
                                    : std::string("ZXTape!\x1a\x01\x14", 10);
  file.insert(file.end(), signature.begin(), signature.end());
  file.insert(file.end(), Data + 1, Data + Size);
  const auto format = pzx ? containers::TFormat::Pzx : containers::TFormat::Tzx;
  static_cast<void>(tape_loader::RefusesA48K(format, file));
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(format, file, why);
  Require(player.has_value() != !why.empty());
  if (player) Play(*player);
  return 0;
}
