#include "png_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "deflate.h"

namespace thumbnail {
namespace {

// A chunk: its length, its type, Data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& Out, std::string_view Type,
              std::span<const std::uint8_t> Data) {
  PutBigEndian(Out, static_cast<std::uint32_t>(Data.size()));
  const std::size_t typeAt = Out.size();
  Out.insert(Out.end(), Type.begin(), Type.end());
  Out.insert(Out.end(), Data.begin(), Data.end());
  PutBigEndian(
      Out, static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), Out.data() + typeAt,
                                              Out.size() - typeAt)));
}

// The picture's rows as PNG stores them: each a filter byte, then its R, G,
// B bytes less those of the row above ("up"). Pixel art enlarged in whole
// blocks mostly repeats the row above, which this leaves as runs of zeros.
std::vector<std::uint8_t> FilteredRows(const TPicture& Picture) {
  const auto width = static_cast<std::size_t>(Picture.Width);
  std::vector<std::uint8_t> rows((3 * width + 1) *
                                 static_cast<std::size_t>(Picture.Height));
  const std::vector<std::uint32_t> black(width, 0);
  const std::uint32_t* above = black.data();
  std::uint8_t* out = rows.data();
  for (int y = 0; y < Picture.Height; ++y) {
    const std::uint32_t* row = Picture.Row(y);
    *out++ = 2;  // up
    for (std::size_t x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>((row[x] >> 16) - (above[x] >> 16));
      out[1] = static_cast<std::uint8_t>((row[x] >> 8) - (above[x] >> 8));
      out[2] = static_cast<std::uint8_t>(row[x] - above[x]);
    }
    above = row;
  }
  return rows;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TPicture& Picture) {
  // Its data in one chunk, whose length must stay below 2^31: rows of up
  // to 1 GiB, which no code of 15 bits a byte can double (a 4096 x 3072
  // thumbnail has 36 MiB).
  constexpr std::uint64_t kMostRowBytes = std::uint64_t{1} << 30;
  if (Picture.Width <= 0 || Picture.Height <= 0 ||
      (3 * static_cast<std::uint64_t>(Picture.Width) + 1) *
              static_cast<std::uint64_t>(Picture.Height) >
          kMostRowBytes)
    throw std::length_error("cannot encode the PNG");
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(Picture.Width));
  PutBigEndian(header, static_cast<std::uint32_t>(Picture.Height));
  // 8 bits a channel, RGB, deflate, the five filters, not interlaced.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", ZlibStream(FilteredRows(Picture)));
  PutChunk(out, "IEND", {});
  return out;
}

void WriteInPlace(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
  const int fd =
      ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open");
  std::size_t written = 0;
  while (written < Bytes.size()) {
    const ssize_t put = ::write(fd, Bytes.data() + written, Bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int error = put < 0 ? errno : EIO;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "cannot write");
    }
    written += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot write");
}

}  // namespace thumbnail
