// libFuzzer target: the thumbnailer's deflate. Any bytes, deflated, come
// back whole from zlib; and the bytes read as frequencies (two bytes each,
// the first byte choosing the limit of 7 or 15 bits) give a complete code
// within the limit, with a length for each symbol that occurs.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "deflate.h"

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

void CheckRoundTrip(std::span<const std::uint8_t> Data) {
  const std::vector<std::uint8_t> stream = thumbnail::ZlibStream(Data);
  std::vector<std::uint8_t> back(Data.size() + 1);
  uLongf length = back.size();
  Check(uncompress(back.data(), &length, stream.data(), stream.size()) == Z_OK);
  Check(length == Data.size() && std::memcmp(back.data(), Data.data(), Data.size()) == 0);
}

void CheckCode(std::span<const std::uint8_t> Data) {
  if (Data.size() < 5) return;
  const int limit = Data[0] & 1 ? 15 : 7;
  std::vector<std::uint32_t> frequencies;
  for (std::size_t at = 1; at + 1 < Data.size() && frequencies.size() < 286; at += 2)
    frequencies.push_back(std::uint32_t{Data[at]} << 8 | Data[at + 1]);
  // A 7-bit code has room for 128 symbols.
  if (limit == 7 && frequencies.size() > 19) frequencies.resize(19);
  const auto lengths = thumbnail::CodeLengths(frequencies, limit);
  Check(lengths.size() == frequencies.size());
  std::uint64_t kraft = 0;
  std::size_t present = 0;
  for (const auto frequency : frequencies) present += frequency > 0;
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    Check(lengths[symbol] <= limit);
    if (present >= 2) Check((lengths[symbol] > 0) == (frequencies[symbol] > 0));
    if (lengths[symbol] > 0) kraft += std::uint64_t{1} << (15 - lengths[symbol]);
  }
  Check(kraft == std::uint64_t{1} << 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::span<const std::uint8_t> data(Data, Size);
  CheckRoundTrip(data);
  CheckCode(data);
  return 0;
}
