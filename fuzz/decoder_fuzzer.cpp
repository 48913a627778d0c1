// libFuzzer target: any bytes, any length, as a screen file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen_check.h"

namespace {

// One in-memory file, rewritten for every input; the decoder opens it by path
// like any other.
int ScreenFile() {
  static const int fd = memfd_create("screen", MFD_CLOEXEC);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ScreenFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  DecodeAndCheck(("/proc/self/fd/" + std::to_string(fd)).c_str(), {data, size});
  return 0;
}
