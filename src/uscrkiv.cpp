#include "uscrkiv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

#include "config.h"

const std::array<TGraphicsColor, 16> defaultsspal = {
    RGBToColor(0, 0, 0),        // black
    RGBToColor(0, 0, 215),      // blue
    RGBToColor(215, 0, 0),      // red
    RGBToColor(215, 0, 238),    // magenta: blue 238, unlike the other normal entries
    RGBToColor(0, 215, 0),      // green
    RGBToColor(0, 215, 215),    // cyan
    RGBToColor(215, 215, 0),    // yellow
    RGBToColor(215, 215, 215),  // white
    RGBToColor(0, 0, 0),        // bright black, the same as black
    RGBToColor(0, 0, 255),      // bright blue
    RGBToColor(255, 0, 0),      // bright red
    RGBToColor(255, 0, 255),    // bright magenta
    RGBToColor(0, 255, 0),      // bright green
    RGBToColor(0, 255, 255),    // bright cyan
    RGBToColor(255, 255, 0),    // bright yellow
    RGBToColor(255, 255, 255),  // bright white
};

namespace {

using screen::kAttributeBytes;
using screen::kBitmapBytes;
using screen::kScreenBytes;

// The first bytes of a screen file, as many as it had up to a whole screen.
struct TScreenBytes {
  std::array<std::uint8_t, kScreenBytes> Data{};
  std::size_t Size = 0;
};

// A file descriptor opened for reading, closed when it goes out of scope.
class TReadOnlyFile {
 public:
  // Empty when the path cannot be opened or names a directory.
  static std::optional<TReadOnlyFile> Open(const std::string& Path) {
    if (Path.empty()) return std::nullopt;  // never fall back to a standard stream
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    TReadOnlyFile file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
    return file;
  }

  TReadOnlyFile(TReadOnlyFile&& Other) noexcept : Fd(Other.Fd) { Other.Fd = -1; }
  TReadOnlyFile& operator=(TReadOnlyFile&&) = delete;
  ~TReadOnlyFile() {
    if (Fd >= 0) ::close(Fd);
  }

  // Reads until Buffer is full or the file ends; returns the bytes read.
  // Works the same for regular files, pipes and devices that deliver little
  // at a time. Throws std::system_error when a read fails.
  std::size_t ReadFully(std::span<std::uint8_t> Buffer) {
    std::size_t total = 0;
    while (total < Buffer.size()) {
      const ssize_t got = ::read(Fd, Buffer.data() + total, Buffer.size() - total);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "read");
      }
      total += static_cast<std::size_t>(got);
    }
    return total;
  }

 private:
  explicit TReadOnlyFile(int Descriptor) : Fd(Descriptor) {}
  int Fd;
};

// One decode: its state and the small routines that share it. FROMF is the
// file's first bytes, at most a whole screen.
class TShowScr {
 public:
  TShowScr(std::span<const std::uint8_t> Bytes, TDrawingSurface& Target)
      : FROMF(Bytes.first(std::min(Bytes.size(), kScreenBytes))),
        TARGETIMAGE(Target),
        SSPAL(defaultsspal) {
    // Cells whose attribute byte the file does not reach stay 0: black on black.
    for (std::size_t k = 0; k < kAttributeBytes && kBitmapBytes + k < FROMF.size(); ++k)
      PAL[k] = FROMF[kBitmapBytes + k];
  }

  // Walks the bitmap bytes in file order: X runs across a pixel line of a
  // character row, Y down the eight character rows of a third, CF through the
  // eight pixel lines of a character row, FORD over the three thirds.
  void Walk() {
    std::int32_t X = 0, Y = 0, CF = 0, FORD = 0, GC = 0;
    std::size_t position = 0;
    do {
      if (position == FROMF.size()) break;  // end of file: nothing more to draw
      BUF = FROMF[position++];
      NUMREAD = 1;
      const std::int32_t a = PAL[static_cast<std::size_t>((Y + FORD) * 32 + X)];
      const TGraphicsColor paper = GPA(a);
      const TGraphicsColor ink = GINC(a);
      PUTPIXELD(8 * X, 8 * (Y + FORD) + CF, BUF, ink, paper);
      X += 1;
      if (X > 31) {
        X = 0;
        Y += 1;
      }
      if (Y > 7 && CF > 6) {  // the last pixel line of a third is done
        FORD += 8;
        Y = X = CF = 0;
      }
      if (Y > 7) {  // one pixel line of all eight character rows is done
        X = Y = 0;
        CF += 1;
      }
      GC += 1;
      if (GC == static_cast<std::int32_t>(kBitmapBytes)) NUMREAD = 0;
    } while (NUMREAD != 0 && position < FROMF.size());
  }

 private:
  // Ink and paper of attribute a (a byte's value): bit 6 (bright) picks the
  // upper half of the palette, bit 7 (flash) is ignored.
  TGraphicsColor GINC(std::int32_t a) const {
    return SSPAL[screen::InkEntry(static_cast<std::uint8_t>(a))];
  }
  TGraphicsColor GPA(std::int32_t a) const {
    return SSPAL[screen::PaperEntry(static_cast<std::uint8_t>(a))];
  }

  // The eight pixels of bitmap byte NU from (X, Y) rightwards; bit 7 is leftmost.
  void PUTPIXELD(std::int32_t X, std::int32_t Y, std::int32_t NU, TGraphicsColor CO,
                 TGraphicsColor CU) {
    for (std::int32_t I = 0; I < 8; ++I) PUTPIXEL(X + 7 - I, Y, (NU >> I) & 1 ? CO : CU);
  }
  void PUTPIXEL(std::int32_t X, std::int32_t Y, TGraphicsColor COLORSPC) {
    TARGETIMAGE.SetPixel(X, Y, COLORSPC);
  }

  const std::span<const std::uint8_t> FROMF;
  TDrawingSurface& TARGETIMAGE;
  const std::array<TGraphicsColor, 16> SSPAL;
  std::array<std::uint8_t, kAttributeBytes> PAL{};
  std::uint8_t BUF = 0;
  std::uint16_t NUMREAD = 0;
};

}  // namespace

void SHOWSCRFILE(const std::string& FILENAME, TDrawingSurface& TARGETIMAGE) {
  auto file = TReadOnlyFile::Open(FILENAME);
  if (!file) {
    TARGETIMAGE.TextOut(kMessageLeft, kMessageTop, kCannotOpenText);
    return;
  }
  TScreenBytes bytes;
  bytes.Size = file->ReadFully(bytes.Data);
  PAINTSCREEN(std::span(bytes.Data).first(bytes.Size), TARGETIMAGE);
}

void PAINTSCREEN(std::span<const std::uint8_t> BYTES, TDrawingSurface& TARGETIMAGE) {
  TShowScr(BYTES, TARGETIMAGE).Walk();
}
