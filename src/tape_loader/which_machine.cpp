#include "which_machine.h"

#include <atomic>
#include <string>
#include <thread>

#include "load_file.h"

namespace tape_loader {
namespace {

// A hardware block's entries: type, ID and what the tape does with it.
constexpr std::uint8_t kComputer = 0x00, kSpectrum48 = 0x01, kSpectrum48Issue1 = 0x02;
constexpr std::uint8_t kDoesNotRun = 0x03;

TLoaded LoadOn(const TMachines& Machines, bool On128, containers::TFormat Format,
               std::span<const std::uint8_t> Tape, const TLoadOptions& Options) {
  std::string why;
  auto player = TTapePlayer::Of(Format, Tape, why);
  if (!player) {
    TLoaded refused;
    refused.Why = why;
    return refused;
  }
  if (On128) return LoadTapeOn128(*Machines.Roms128, std::move(*player), Options);
  return LoadTape(Machines.Rom48, std::move(*player), FirstFileIsCode(Format, Tape),
                  Options);
}

}  // namespace

bool RefusesA48K(containers::TFormat Format, std::span<const std::uint8_t> Tape) {
  if (Format != containers::TFormat::Tzx) return false;
  for (const auto& entry : containers::TapeEntries(Format, Tape).Entries) {
    if (entry.Kind != 0x33 || entry.Body.empty()) continue;
    const std::size_t count = entry.Body[0];
    for (std::size_t i = 0; i < count && 1 + 3 * i + 2 < entry.Body.size(); ++i) {
      const auto info = entry.Body.subspan(1 + 3 * i, 3);
      if (info[0] == kComputer &&
          (info[1] == kSpectrum48 || info[1] == kSpectrum48Issue1) &&
          info[2] == kDoesNotRun)
        return true;
    }
  }
  return false;
}

// The other machine is loaded at the same time, in a thread of its own,
// so that a tape that shows neither a screen takes no longer than one run;
// its answer is taken only where the first has none, and it is stopped as
// soon as the first has one.
TLoaded LoadOnTheRightMachine(const TMachines& Machines, containers::TFormat Format,
                              std::span<const std::uint8_t> Tape,
                              const TLoadOptions& Options) {
  const bool can128 = Machines.Roms128 && !FirstFileIsCode(Format, Tape);
  const bool first128 = can128 && RefusesA48K(Format, Tape);
  if (!can128) return LoadOn(Machines, first128, Format, Tape, Options);
  std::atomic<bool> stop = false;
  TLoadOptions otherOptions = Options;
  otherOptions.Stop = &stop;
  TLoaded other;
  std::thread second(
      [&] { other = LoadOn(Machines, !first128, Format, Tape, otherOptions); });
  TLoaded loaded = LoadOn(Machines, first128, Format, Tape, Options);
  if (loaded.Screen) stop = true;
  second.join();
  if (loaded.Screen) return loaded;
  if (!other.Screen) other.Why += " (on the 48K and on the 128K)";
  return other;
}

}  // namespace tape_loader
