// The decoder against the format's placement rule, on an in-memory surface.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "config.h"
#include "support/memory_surface.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"
#include "uscrkiv.h"

namespace {

using formula::kHeight;
using formula::kWidth;

// Every pixel the formula says the file covers has the formula's colour, and
// no other pixel is written.
void ExpectPictureOf(std::span<const std::uint8_t> file, const MemorySurface& surface) {
  EXPECT_EQ(surface.WrittenOutsidePicture(), 0);
  EXPECT_TRUE(surface.texts.empty());
  EXPECT_TRUE(check::SamePicture(
      {kWidth, kHeight, [&](int x, int y) { return surface.At(x, y); }},
      check::ScreenPicture(file, MemorySurface::kUnwritten)));
}

// The decoding core on bytes in memory.
MemorySurface Paint(std::span<const std::uint8_t> bytes) {
  MemorySurface surface;
  PAINTSCREEN(bytes, surface);
  return surface;
}

MemorySurface Decode(const std::string& path) {
  MemorySurface surface;
  SHOWSCRFILE(path, surface);
  return surface;
}

std::vector<std::uint8_t> BlankScreen(std::uint8_t attribute) {
  std::vector<std::uint8_t> bytes(formula::kScreenBytes, 0);
  std::fill(bytes.begin() + formula::kBitmapBytes, bytes.end(), attribute);
  return bytes;
}

TEST(Decoder, InkAndPaperOfAttributes) {
  struct Row {
    std::uint8_t attribute;
    std::uint32_t ink, paper;
  };
  const Row rows[] = {
      {56, 0x000000, 0xD7D7D7},   // paper 7, ink 0
      {120, 0x000000, 0xFFFFFF},  // bright
      {184, 0x000000, 0xD7D7D7},  // flash is ignored
      {3, 0xD700EE, 0x000000},    // magenta has blue 238
      {71, 0xFFFFFF, 0x000000},   // bright paper 0 is black too
      {0x0A, 0xD70000, 0x0000D7}, {0x6C, 0x00FF00, 0x00FFFF}, {0xFF, 0xFFFFFF, 0xFFFFFF},
  };
  for (const Row& row : rows) {
    auto bytes = BlankScreen(row.attribute);
    bytes[0] = 0xF0;  // four ink pixels, then four paper pixels
    const auto surface = Paint(bytes);
    SCOPED_TRACE(testing::Message() << "attribute " << int{row.attribute});
    EXPECT_EQ(surface.At(0, 0), row.ink);
    EXPECT_EQ(surface.At(3, 0), row.ink);
    EXPECT_EQ(surface.At(4, 0), row.paper);
    EXPECT_EQ(surface.At(7, 0), row.paper);
  }
}

TEST(Decoder, PlacesBitmapBytes) {
  struct Row {
    std::size_t offset;
    std::uint8_t value;
    std::vector<std::pair<int, int>> inkPixels;
  };
  const Row rows[] = {
      {0, 128, {{0, 0}}},
      {0, 1, {{7, 0}}},
      {1, 0x81, {{8, 0}, {15, 0}}},
      {31, 0x01, {{255, 0}}},
      {32, 0x80, {{0, 8}}},
      {256, 0x80, {{0, 1}}},
      {2047, 0x01, {{255, 63}}},
      {2048, 0x80, {{0, 64}}},
      {4096 + 7 * 256 + 7 * 32, 0x80, {{0, 191}}},
      {6143, 0x01, {{255, 191}}},
      {6143, 0x80, {{248, 191}}},
  };
  for (const Row& row : rows) {
    auto bytes = BlankScreen(56);  // black ink on white paper everywhere
    bytes[row.offset] = row.value;
    const auto surface = Paint(bytes);
    SCOPED_TRACE(testing::Message()
                 << "offset " << row.offset << " value " << int{row.value});
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (surface.At(x, y) == 0) ink.emplace_back(x, y);
    EXPECT_EQ(ink, row.inkPixels);
    ExpectPictureOf(bytes, surface);
  }
}

TEST(Decoder, WholeScreenMatchesFormula) {
  for (std::uint32_t start : {1u, 2u, 3u}) {
    const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, start);
    const auto surface = Paint(bytes);
    EXPECT_EQ(surface.WrittenInPicture(), kWidth * kHeight);
    ExpectPictureOf(bytes, surface);
  }
}

TEST(Decoder, DrawsOnlyWhatTheFileHas) {
  TempDir dir;
  const auto screen = formula::PseudoRandomBytes(20000, 7);
  for (std::size_t size :
       {0u, 1u, 31u, 100u, 2048u, 6143u, 6144u, 6145u, 6911u, 6912u, 6913u, 20000u}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const std::span<const std::uint8_t> file(screen.data(), size);
    // Bytes past a whole screen never count, in memory or in a file.
    const auto drawn = file.first(std::min(size, formula::kScreenBytes));
    ExpectPictureOf(drawn, Paint(file));
    ExpectPictureOf(drawn, Decode(dir.Write("sized.scr", file)));
  }
}

TEST(Decoder, HundredByteFileDrawsThreeLinesAndAQuarter) {
  const std::vector<std::uint8_t> bytes(100, 0xFF);
  const auto surface = Paint(bytes);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool drawn = y == 0 || y == 8 || y == 16 || (y == 24 && x < 32);
      ASSERT_EQ(surface.Written(x, y), drawn) << x << ", " << y;
      if (drawn) {
        ASSERT_EQ(surface.At(x, y), 0u);  // no attribute bytes: black on black
      }
    }
}

void ExpectCannotOpenMessage(const MemorySurface& surface) {
  EXPECT_EQ(surface.WrittenInPicture() + surface.WrittenOutsidePicture(), 0);
  ASSERT_EQ(surface.texts.size(), 1u);
  EXPECT_EQ(surface.texts[0].x, 25);
  EXPECT_EQ(surface.texts[0].y, 70);
  EXPECT_EQ(surface.texts[0].text, "  Arxiu no trobat o amb error.  ");
}

TEST(Decoder, ReportsFilesThatCannotBeOpened) {
  TempDir dir;
  for (const std::string& path :
       {(dir.path() / "missing.scr").string(), dir.path().string(), std::string()}) {
    SCOPED_TRACE("path '" + path + "'");
    ExpectCannotOpenMessage(Decode(path));
  }
}

// Root reads anything, so the unreadable case runs in a child that has given
// up its privileges; the child reports through its exit status.
TEST(Decoder, ReportsUnreadableFile) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const auto path = dir.Write("secret.scr", BlankScreen(56));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        _exit(3);
    }
    MemorySurface surface;
    SHOWSCRFILE(path, surface);
    const bool messageOnly = surface.WrittenInPicture() == 0 &&
                             surface.texts.size() == 1 &&
                             surface.texts[0].text == kCannotOpenText;
    _exit(messageOnly ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Decoder, ReadOnlyFileIsDrawn) {
  TempDir dir;
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 11);
  const auto path = dir.Write("readonly.scr", bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ExpectPictureOf(bytes, Decode(path));
}

// A pipe delivers the screen a little at a time; the picture must still be whole.
TEST(Decoder, ReadsAScreenFromAPipeInPieces) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 5);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      const std::size_t piece = std::min<std::size_t>(1000, bytes.size() - at);
      if (::write(ends[1], bytes.data() + at, piece) != static_cast<ssize_t>(piece))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(ends[1]);
  });
  const auto surface = Decode("/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  ::close(ends[0]);
  ExpectPictureOf(bytes, surface);
}

TEST(Decoder, ReadErrorIsThrownWithItsCode) {
  MemorySurface surface;
  try {
    SHOWSCRFILE("/proc/self/mem", surface);  // reading address 0 fails with EIO
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EIO);
  }
  EXPECT_EQ(surface.WrittenInPicture() + surface.WrittenOutsidePicture(), 0);
  EXPECT_TRUE(surface.texts.empty());
}

}  // namespace

namespace {

// Which files hold a screen, for the programs that take only screens, and
// where it starts: a bare screen by its length, or the bytes after a valid
// +3DOS header.
TEST(ScreenRule, WhatFilesHoldAScreen) {
  struct Row {
    std::string what;
    std::vector<std::uint8_t> file;
    std::optional<std::size_t> start;  // where the screen starts; none: no screen
  };
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 31);
  std::vector<Row> rows = {
      {"6143 bytes", formula::PseudoRandomBytes(6143, 32), std::nullopt},
      {"6144 bytes", formula::PseudoRandomBytes(6144, 33), 0},
      {"6976 bytes", formula::PseudoRandomBytes(6976, 34), 0},
      {"6977 bytes", formula::PseudoRandomBytes(6977, 35), std::nullopt},
      {"7104 bytes", formula::PseudoRandomBytes(7104, 35), std::nullopt},
      // The Timex layouts, with and without a palette, and their neighbours.
      {"12287 bytes", formula::PseudoRandomBytes(12287, 37), std::nullopt},
      {"12288 bytes", formula::PseudoRandomBytes(12288, 37), 0},
      {"12289 bytes", formula::PseudoRandomBytes(12289, 37), 0},
      {"12290 bytes", formula::PseudoRandomBytes(12290, 37), std::nullopt},
      {"12351 bytes", formula::PseudoRandomBytes(12351, 37), std::nullopt},
      {"12352 bytes", formula::PseudoRandomBytes(12352, 37), 0},
      {"12353 bytes", formula::PseudoRandomBytes(12353, 37), 0},
      {"12354 bytes", formula::PseudoRandomBytes(12354, 37), std::nullopt},
      {"header and 12289", plus3dos::Headed(formula::PseudoRandomBytes(12289, 38)), 128},
      {"header and 12353", plus3dos::Headed(formula::PseudoRandomBytes(12353, 38)), 128},
      {"header and 12290", plus3dos::Headed(formula::PseudoRandomBytes(12290, 38)),
       std::nullopt},
      {"header and 6912", plus3dos::Headed(code), 128},
      {"header and 6144", plus3dos::Headed(std::span(code).first(6144)), 128},
      {"header and 6976", plus3dos::Headed(formula::PseudoRandomBytes(6976, 36)), 128},
      // Without the signature, a file of a screen's length is a screen.
      {"6272 bytes, another signature",
       plus3dos::Headed(std::span(code).first(6144), {.signature = "PLUS3DOT"}), 0},
  };
  for (const auto& damaged : plus3dos::DamagedHeaders())
    rows.push_back({damaged.what, damaged.File(code), std::nullopt});
  for (const Row& row : rows) {
    const auto screen = screen::ScreenOf(row.file);
    ASSERT_EQ(screen.has_value(), row.start.has_value()) << row.what;
    if (!screen) continue;
    EXPECT_EQ(screen->data(), row.file.data() + *row.start) << row.what;
    EXPECT_EQ(screen->size(), row.file.size() - *row.start) << row.what;
  }
}

}  // namespace
