// scrkiv-tape-loader: loads a ZX Spectrum tape on an emulated 48K Spectrum
// and writes the loading screen it showed, as the 6912 bytes of a screen
// file, to standard output. The thumbnailer runs it for tapes whose screen
// is not stored as a screen. The tape's code runs in the emulated machine
// only; this process limits its own processor time and memory, and writes
// no file.
// Usage: scrkiv-tape-loader TAPE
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
#include "tape_player.h"

namespace {

constexpr char kRomPath[] = "/usr/share/spectrum-roms/opense.rom";
constexpr int kNoScreen = 1, kUsageError = 2;
// A run ends by itself within 120 s of machine time, a few seconds of
// processor time; these limits hold should anything else happen.
constexpr rlim_t kMostSeconds = 30;
constexpr rlim_t kMostMemory = 256 << 20;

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

}  // namespace

int main(int argc, char** argv) {
  LimitThisProcess();
  const char* path = argc == 2                                      ? argv[1]
                     : argc == 3 && std::strcmp(argv[1], "--") == 0 ? argv[2]
                                                                    : nullptr;
  if (!path) {
    std::fputs("usage: scrkiv-tape-loader TAPE\n", stderr);
    return kUsageError;
  }
  std::string why;
  const auto rom = tape_loader::LoadFile(kRomPath, tape_loader::kRomBytes, why);
  if (!rom || rom->size() != tape_loader::kRomBytes)
    return Refuse(
        path, std::string("no 48K ROM at ") + kRomPath + (why.empty() ? "" : ": " + why));
  const auto tape = tape_loader::LoadFile(path, containers::kLargestContainer, why);
  if (!tape) return Refuse(path, why);
  const std::span<const std::uint8_t> bytes(*tape);
  const auto format =
      containers::FormatOf(path, bytes.first(std::min<std::size_t>(bytes.size(), 32)));
  if (!format ||
      (*format != containers::TFormat::Tap && *format != containers::TFormat::Tzx &&
       *format != containers::TFormat::Pzx))
    return Refuse(path, "not a tape");
  auto player = tape_loader::TTapePlayer::Of(*format, bytes, why);
  if (!player) return Refuse(path, why);
  const auto loaded = tape_loader::LoadTape(
      std::span<const std::uint8_t, tape_loader::kRomBytes>(rom->data(),
                                                            tape_loader::kRomBytes),
      std::move(*player), tape_loader::FirstFileIsCode(*format, bytes));
  if (!loaded.Screen) return Refuse(path, loaded.Why);
  if (!WriteAll(STDOUT_FILENO, *loaded.Screen))
    return Refuse(path, "cannot write the screen");
  return 0;
}
