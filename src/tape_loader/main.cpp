// scrkiv-tape-loader: loads a ZX Spectrum tape on an emulated 48K Spectrum
// and writes the loading screen it showed, as the 6912 bytes of a screen
// file, to standard output. The thumbnailer runs it for tapes whose screen
// is not stored as a screen. The tape's code runs in the emulated machine
// only; this process limits its own processor time and memory, and writes
// no file.
// Usage: scrkiv-tape-loader [--rom FILE]... [--] TAPE
// Each --rom offers a ROM file (the thumbnailer offers those in the user's
// own folder); it is run only when it is a Sinclair ROM the loader knows by
// its SHA-1. Without one, the system's (roms.h).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "containers.h"
#include "load_file.h"
#include "machine.h"
#include "roms.h"
#include "tape_loader_limits.h"
#include "tape_player.h"
#include "which_machine.h"

namespace {

constexpr int kNoScreen = 1, kUsageError = 2;
using tape_loader::limits::kMostMemory, tape_loader::limits::kMostSeconds;

// AddressSanitizer reserves terabytes of address space before main, for
// its shadow memory: under a limit on the address space nothing more could
// be mapped. A sanitized build (the tests') is held by the other limits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void Limit(int Resource, rlim_t Most) {
  const rlimit limit{Most, Most};
  ::setrlimit(Resource, &limit);
}

// Whatever the tape does, this process uses at most so much processor time
// and memory, writes nothing larger than a screen and leaves no core.
void LimitThisProcess() {
  Limit(RLIMIT_CPU, kMostSeconds);
  if (!kSanitized) Limit(RLIMIT_AS, kMostMemory);
  Limit(RLIMIT_FSIZE, tape_loader::kScreenBytes);  // the result, where output is a file
  Limit(RLIMIT_CORE, 0);
}

int Refuse(const char* Path, const std::string& Why) {
  std::fprintf(stderr, "scrkiv-tape-loader: %s: %s\n", Path, Why.c_str());
  return kNoScreen;
}

bool WriteAll(int Fd, std::span<const std::uint8_t> Bytes) {
  while (!Bytes.empty()) {
    const ssize_t written = ::write(Fd, Bytes.data(), Bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    Bytes = Bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The command line: the offered ROMs, then the tape's path.
struct TArguments {
  std::vector<std::string> Roms;
  const char* Tape = nullptr;
};
std::optional<TArguments> ArgumentsOf(int Count, char** Values) {
  TArguments arguments;
  int at = 1;
  for (; at + 1 < Count && std::strcmp(Values[at], "--rom") == 0; at += 2)
    arguments.Roms.emplace_back(Values[at + 1]);
  if (at < Count && std::strcmp(Values[at], "--") == 0) ++at;
  if (at + 1 != Count) return std::nullopt;
  arguments.Tape = Values[at];
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  LimitThisProcess();
  const auto arguments = ArgumentsOf(argc, argv);
  if (!arguments) {
    std::fputs("usage: scrkiv-tape-loader [--rom FILE]... [--] TAPE\n", stderr);
    return kUsageError;
  }
  const char* path = arguments->Tape;
  std::string why;
  const auto rom = tape_loader::ChooseRom(arguments->Roms, why);
  if (!rom) return Refuse(path, why);
  const auto tape = tape_loader::LoadFile(path, containers::kLargestContainer, why);
  if (!tape) return Refuse(path, why);
  const std::span<const std::uint8_t> bytes(*tape);
  const auto format =
      containers::FormatOf(path, bytes.first(std::min<std::size_t>(bytes.size(), 32)));
  if (!format || !containers::IsATape(*format)) return Refuse(path, "not a tape");
  const tape_loader::TMachines machines{
      .Rom48 = *rom, .Roms128 = tape_loader::FindRoms128(arguments->Roms)};
  const auto loaded = tape_loader::LoadOnTheRightMachine(machines, *format, bytes);
  if (!loaded.Screen) return Refuse(path, loaded.Why);
  if (!WriteAll(STDOUT_FILENO, *loaded.Screen))
    return Refuse(path, "cannot write the screen");
  return 0;
}
