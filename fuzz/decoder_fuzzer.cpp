// libFuzzer target: any bytes, any length, as the first bytes of a screen
// file, straight into the decoding core.
#include <cstdint>

#include "screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PaintAndCheck({data, size});
  return 0;
}
