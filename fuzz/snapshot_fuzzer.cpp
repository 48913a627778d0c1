// libFuzzer target: the snapshot readers. The first byte picks how the rest
// is used: as an SNA, Z80 or SZX file, whose found screen must be a screen
// file's bytes; or as a machine's memory that the tests' writer saves in
// each format, packed and not, whose shown screen the reader must give back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "container_check.h"
#include "containers.h"
#include "screen.h"
#include "support/containers_made.h"

namespace {

using container_check::CheckFound;
using container_check::Require;
using made::Bytes;

// Memory filled from the input (repeated), with port 0x7FFD from its first
// byte: the screen shown is bank 7's when bit 3 is set, else bank 5's.
void CheckWritten(std::span<const std::uint8_t> Input) {
  if (Input.empty()) return;
  made::Memory memory(0);
  std::size_t at = 0;
  for (auto& bank : memory.banks)
    for (auto& byte : bank) byte = Input[at++ % Input.size()];
  const std::uint8_t port = Input[0];
  const auto& shown = memory.banks[port & 8 ? 7 : 5];
  const Bytes screenBytes(shown.begin(), shown.begin() + 6912);
  const Bytes bank5(memory.banks[5].begin(), memory.banks[5].begin() + 6912);
  Require(containers::ScreenOfSna(made::Sna128K(memory, port)).Screen == screenBytes);
  Require(containers::ScreenOfSna(made::Sna48K(memory)).Screen == bank5);
  Require(containers::ScreenOfZ80(made::Z80Version1(memory, true)).Screen == bank5);
  Require(
      containers::ScreenOfZ80(made::Z80Pages(memory, 3, 4, true, port, 0, true)).Screen ==
      screenBytes);
  Require(containers::ScreenOfSzx(
              made::Szx(memory, {.machine = 2, .port7ffd = port, .packed = true}))
              .Screen == screenBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::span<const std::uint8_t> input(Data + 1, Size - 1);
  Bytes file;
  switch (Data[0] % 4) {
    case 0:
      CheckFound(containers::ScreenOfSna(input));
      CheckFound(containers::ScreenOfZ80(input));
      break;
    case 1:
      // A version 2 or 3 Z80 file's header, then the input as its pages.
      file = Bytes(30, 0);
      made::Number(file, 54, 2);
      file.resize(32 + 54, 0);
      file[34] = input.empty() ? 0 : input[0];
      file[35] = input.size() < 2 ? 0 : input[1];
      file.insert(file.end(), input.begin(), input.end());
      CheckFound(containers::ScreenOfZ80(file));
      break;
    case 2:
      file =
          Bytes{'Z', 'X', 'S', 'T', 1, 4, input.empty() ? std::uint8_t{1} : input[0], 0};
      file.insert(file.end(), input.begin(), input.end());
      CheckFound(containers::ScreenOfSzx(file));
      break;
    default:
      CheckWritten(input);
  }
  return 0;
}
