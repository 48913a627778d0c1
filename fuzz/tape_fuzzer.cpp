// libFuzzer target: the tape readers. The first byte picks how the rest is
// used: as a TAP file, checked against the format's own walk; as the body
// of a TZX or PZX file; or as a screen and blocks that the tests' writer
// puts on a tape, which the reader must give back exactly.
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

// TAP by its definition: blocks, each a 2-byte length and that many bytes,
// filling the file exactly. A tape that is so, and has a block of 6914
// bytes with flag 0xFF, has a screen, and the one found is such a block's.
void CheckTap(std::span<const std::uint8_t> File) {
  const auto found = containers::ScreenOfTap(File);
  CheckFound(found);
  std::vector<std::span<const std::uint8_t>> blocks;
  std::size_t at = 0;
  while (at + 2 <= File.size()) {
    const std::size_t length = File[at] | std::size_t{File[at + 1]} << 8;
    if (length > File.size() - at - 2) break;
    blocks.push_back(File.subspan(at + 2, length));
    at += 2 + length;
  }
  const bool whole = at == File.size();
  bool hasScreenBlock = false, foundIsABlock = false;
  for (const auto block : blocks)
    if (block.size() == 6914 && block[0] == 0xFF) {
      hasScreenBlock = true;
      foundIsABlock |=
          found.HasScreen() &&
          std::equal(found.Screen.begin(), found.Screen.end(), block.begin() + 1);
    }
  Require(found.HasScreen() == (whole && hasScreenBlock));
  Require(!found.HasScreen() || foundIsABlock);
}

// A screen from the input behind blocks made of the rest, on each kind of
// tape: the screen comes back whole.
void CheckWritten(std::span<const std::uint8_t> Input) {
  const auto head = Input.first(std::min<std::size_t>(Input.size(), 6912));
  Bytes screenBytes(head.begin(), head.end());
  screenBytes.resize(6912, 0x55);
  std::vector<Bytes> blocks;
  for (std::size_t at = 6912; at < Input.size(); at += 40)
    blocks.push_back(
        made::Data(Input.subspan(at, std::min<std::size_t>(40, Input.size() - at))));
  blocks.push_back(made::Header(3, "screen", 6912, 16384));
  blocks.push_back(made::Data(screenBytes));
  std::vector<Bytes> turbo;
  for (const auto& block : blocks) turbo.push_back(made::Turbo(block));
  for (const auto& found : {containers::ScreenOfTap(made::Tap(blocks)),
                            containers::ScreenOfTzx(made::Tzx(turbo)),
                            containers::ScreenOfPzx(made::Pzx(blocks))})
    Require(found.Screen == screenBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::span<const std::uint8_t> input(Data + 1, Size - 1);
  Bytes file;
  switch (Data[0] % 4) {
    case 0:
      CheckTap(input);
      break;
    case 1:
      file = Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
      file.insert(file.end(), input.begin(), input.end());
      CheckFound(containers::ScreenOfTzx(file));
      break;
    case 2:
      file = made::Tagged("PZXT", Bytes{1, 0});
      file.insert(file.end(), input.begin(), input.end());
      CheckFound(containers::ScreenOfPzx(file));
      break;
    default:
      CheckWritten(input);
  }
  return 0;
}
