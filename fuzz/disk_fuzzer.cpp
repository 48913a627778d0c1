// libFuzzer target: the disk readers. The first byte picks how the rest is
// used: as a TRD, SCL or DSK image, whose found screen must be a screen
// file's bytes; or as a screen that the tests' writer puts on each kind of
// disk, with the +3 disk's sectors in an order the input gives, which the
// reader must give back exactly.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "container_check.h"
#include "containers.h"
#include "screen.h"
#include "support/containers_made.h"
#include "support/plus3dos.h"

namespace {

using container_check::CheckFound;
using container_check::Require;
using made::Bytes;

void CheckWritten(std::span<const std::uint8_t> Input) {
  const auto head = Input.first(std::min<std::size_t>(Input.size(), 6912));
  Bytes screenBytes(head.begin(), head.end());
  screenBytes.resize(6912, 0xAA);
  const std::vector<made::DiskFile> files = {{"boot", 'B', 10, 300, Bytes(300, 1)},
                                             {"screen", 'C', 16384, 6912, screenBytes}};
  Require(containers::ScreenOfTrd(made::Trd(files)).Screen == screenBytes);
  Require(containers::ScreenOfScl(made::Scl(files)).Screen == screenBytes);
  made::Plus3Options options;
  for (std::size_t i = 0; i < options.sectorOrder.size() && i < Input.size(); ++i)
    std::swap(options.sectorOrder[i], options.sectorOrder[Input[i] % 9]);
  options.extended = !Input.empty() && Input[0] & 1;
  options.withSpecification = !Input.empty() && Input[0] & 2;
  Require(containers::ScreenOfDsk(
              made::Plus3Dsk({{"SCREEN", plus3dos::Headed(screenBytes)}}, options))
              .Screen == screenBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::span<const std::uint8_t> input(Data + 1, Size - 1);
  Bytes file;
  switch (Data[0] % 4) {
    case 0:
      CheckFound(containers::ScreenOfTrd(input));
      break;
    case 1:
      file = Bytes{'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R'};
      file.insert(file.end(), input.begin(), input.end());
      CheckFound(containers::ScreenOfScl(file));
      break;
    case 2:
      CheckFound(containers::ScreenOfDsk(input));
      break;
    default:
      CheckWritten(input);
  }
  return 0;
}
