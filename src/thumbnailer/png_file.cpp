#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <stdexcept>
#include <system_error>

namespace thumbnail {
namespace {

void Append(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Length);
}

void Flush(png_structp) {}

// libpng reports errors by longjmp: back to the setjmp in Encode, whose
// frame holds nothing that needs destroying. It says nothing on the console.
[[noreturn]] void Fail(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void Ignore(png_structp, png_const_charp) {}

// The PNG calls, apart from every C++ object: false when libpng failed.
bool Encode(png_structp Png, png_infop Info, const TPicture& Picture, png_bytep Row,
            std::vector<std::uint8_t>* Out) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_write_fn(Png, Out, Append, Flush);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Picture.Width),
               static_cast<png_uint_32>(Picture.Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Pixel art enlarged in whole blocks: each row mostly repeats the one
  // above, so the "up" filter with the fastest deflate compresses it well at
  // a third of the default settings' time (1024 x 768: 23 KiB of PNG).
  // deflate's usual memory (a 32 KiB window, 16384 symbols to a block)
  // lives in the heap prepared before the work. Smaller, it cost more than
  // it saved: a 4 KiB window moves, and its whole hash with it, every 4 KiB
  // of rows, and a block of 1024 symbols builds its codes again 36 times
  // for a thumbnail at 128 (a random gigascreen's: 4 M instructions
  // fewer with these).
  png_set_compression_level(Png, 1);
  png_set_compression_mem_level(Png, 8);
  png_set_compression_window_bits(Png, 15);
  png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  // Runs alone, no search for earlier matches: a tenth fewer instructions
  // for a thumbnail, and pixel art's PNGs no larger (genesis's screens at
  // 1024: 13 to 30 KiB, against 17 to 29).
  png_set_compression_strategy(Png, Z_RLE);
  png_write_info(Png, Info);
  for (int y = 0; y < Picture.Height; ++y) {
    screen_picture::RowAsRgb(Picture, y, Row);
    png_write_row(Png, Row);
  }
  png_write_end(Png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TPicture& Picture) {
  std::vector<std::uint8_t> out;
  std::vector<png_byte> row(static_cast<std::size_t>(Picture.Width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool encoded = info && Encode(png, info, Picture, row.data(), &out);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!encoded) throw std::runtime_error("cannot encode the PNG");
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
