// The Qt image plugin through Qt itself, for each Qt it is built for: a
// small reader (qt_read) reads each file by name, by content from a named
// file, with the format given, from a pipe, and as nameless bytes, once
// with our plugin on Qt's plugin path and once without.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "support/art_files.h"
#include "support/file_types.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

struct QtBuild {
  std::string name, reader, plugins;
};

// Empty where no Qt plugin was built (the build treats Qt as optional).
const std::vector<QtBuild> kBuilds = {
#ifdef SCRKIV_QT5_READ
    {"Qt5", SCRKIV_QT5_READ, SCRKIV_QT5_PLUGINS},
#endif
#ifdef SCRKIV_QT6_READ
    {"Qt6", SCRKIV_QT6_READ, SCRKIV_QT6_PLUGINS},
#endif
};

const char* const kWays[] = {"name", "content", "format", "pipe", "data"};

// What Qt gave: "FORMAT WIDTHxHEIGHT" or "none", the picture's RGB bytes,
// and what was printed on standard error.
struct Reading {
  std::string answer;
  std::vector<std::uint8_t> rgb;
  std::string errors;
  bool operator==(const Reading&) const = default;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// What a shell command printed on standard output, without the last newline;
// the command must succeed.
std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string answer;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << command;
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// Reads file one way, with our plugins or without them. A pipe gets the
// whole file at once and ends only after a pause, so that the read has to
// wait for its end. (Bytes that come later than Qt's question whether they
// are a screen are not claimed, by design: the plugin never waits to
// answer; the handler's own tests trickle bytes for that.)
// Settings: more NAME=value for the reader's environment.
Reading Read(const QtBuild& build, const std::string& way, const std::string& file,
             bool withPlugin, const TempDir& dir, const std::string& settings = "") {
  const std::string out = dir.path() / "out.rgb", errors = dir.path() / "errors";
  std::remove(out.c_str());
  std::string command =
      "env -u QT_PLUGIN_PATH QT_QPA_PLATFORM=offscreen " + settings + " ";
  if (withPlugin) command += "QT_PLUGIN_PATH=" + Quoted(build.plugins) + " ";
  command += Quoted(build.reader) + " " + way + " " + Quoted(file) + " " + Quoted(out) +
             " 2>" + Quoted(errors);
  if (way == "pipe") command = "{ cat " + Quoted(file) + "; sleep 0.3; } | " + command;
  const std::string answer = Output(command);
  const std::string rgb = Slurp(out);
  return {answer, {rgb.begin(), rgb.end()}, Slurp(errors)};
}

// The picture read, of the size the reader reported ("FORMAT WxH"), when
// its bytes are all there; empty otherwise.
check::PictureView ViewOf(const Reading& reading) {
  int width = 0, height = 0;
  const auto size = reading.answer.find(' ');
  if (size == std::string::npos ||
      std::sscanf(reading.answer.c_str() + size + 1, "%dx%d", &width, &height) != 2 ||
      reading.rgb.size() !=
          3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    width = height = 0;
  return {width, height, [&reading, width](int x, int y) {
            const std::uint8_t* p = reading.rgb.data() + 3 * (y * width + x);
            return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
          }};
}

// The type Qt's MIME database gives a file, against the system's database
// with our package added to it.
std::string TypeOfFile(const QtBuild& build, const std::string& file) {
  return Output("XDG_DATA_DIRS=" + Quoted(SCRKIV_TEST_DATA_DIR) + " " +
                Quoted(build.reader) + " --type " + Quoted(file));
}

// Every screen is ours, whatever its first bytes look like; a Windows
// screensaver goes by its bytes, as an executable: Qt decides as GIO does.
TEST(FileType, ScreensAreOursAndScreensaversAreExecutables) {
  TempDir dir;
  for (const QtBuild& build : kBuilds) {
    SCOPED_TRACE(build.name);
    const std::string executable =
        TypeOfFile(build, dir.Write("setup.exe", types::Screensaver()));
    EXPECT_NE(executable, types::kScreenType);
    EXPECT_NE(executable, "application/octet-stream");
    for (const types::Case& file : types::Cases())
      EXPECT_EQ(TypeOfFile(build, dir.Write(file.name, file.bytes)),
                file.screen ? types::kScreenType : executable)
          << file.name;
  }
}

// Tapes, snapshots and disks are ours by name or signature in Qt too;
// Scala's text named .scl stays text.
TEST(FileType, TapesSnapshotsAndDisks) {
  TempDir dir;
  for (const QtBuild& build : kBuilds) {
    SCOPED_TRACE(build.name);
    for (const types::ContainerCase& file : types::ContainerCases()) {
      const std::string type = TypeOfFile(build, dir.Write(file.name, file.bytes));
      EXPECT_EQ(type, file.type.empty() ? "text/plain" : file.type) << file.name;
    }
  }
}

// The art scene's formats by name or signature in Qt, as in GIO; the man
// pages and playlists that share their names stay text.
TEST(FileType, ArtScenesFormats) {
  TempDir dir;
  for (const QtBuild& build : kBuilds) {
    SCOPED_TRACE(build.name);
    for (const types::ContainerCase& file : types::ArtCases())
      EXPECT_PRED2(types::IsOneOf, TypeOfFile(build, dir.Write(file.name, file.bytes)),
                   file.type)
          << file.name;
  }
}

// Screens of every layout, at the lengths screen files are saved at, read
// every way, give the layout's picture; the reader says nothing.
TEST(QtPlugin, ReadsScreensEveryWay) {
  ASSERT_FALSE(kBuilds.empty()) << "no Qt plugin was built";
  TempDir dir;
  for (const QtBuild& build : kBuilds)
    for (std::size_t length : {6144u, 6912u, 6976u, 12288u, 12289u, 12352u, 12353u}) {
      const auto bytes = formula::PseudoRandomBytes(length, 91);
      const std::string file = dir.Write("screen.scr", bytes);
      const check::PictureView expected = check::LayoutPicture(bytes);
      for (const char* way : kWays) {
        SCOPED_TRACE(build.name + ", " + way + ", " + std::to_string(length) + " bytes");
        const Reading reading = Read(build, way, file, true, dir);
        EXPECT_EQ(reading.answer.substr(reading.answer.find(' ') + 1),
                  std::to_string(expected.width) + "x" + std::to_string(expected.height));
        EXPECT_TRUE(check::SamePicture(ViewOf(reading), expected));
        EXPECT_EQ(reading.errors, "");
      }
    }
}

// Every real file of each layout, every way; the files that are no screens
// refused.
TEST(QtPlugin, RealFiles) {
  SKIP_WITHOUT_REAL_SCREENS();
  TempDir dir;
  for (const QtBuild& build : kBuilds) {
    for (const real::Screen& file : real::Screens())
      for (const std::string way : kWays) {
        SCOPED_TRACE(build.name + ", " + way + ", " + file.name);
        EXPECT_TRUE(check::SamePicture(ViewOf(Read(build, way, file.path, true, dir)),
                                       check::LayoutPicture(file.ScreenBytes())));
      }
    for (const real::Screen& file : real::NotScreens())
      for (const char* way : kWays)
        EXPECT_EQ(Read(build, way, file.path, true, dir).answer, "none")
            << build.name << ", " << way << ", " << file.name;
  }
}

// Screens whose first bytes match a format that no installed reader takes
// are screens without a name too: 00 00 03, TGA's weak magic, with a TGA
// width and height of 0, which no TGA reader takes; 10 00 00 00, the
// signature of PlayStation TIM images, which no Qt reader of Debian 12 or
// 13 reads (here a TIM header for 16-bit pixels before the screen). A made screen of
// each, and the real ones where the corpus is. Without our plugin Qt reads
// none of them.
TEST(QtPlugin, ScreensThatStartLikeFormatsNoReaderTakes) {
  TempDir dir;
  auto tgaLike = formula::PseudoRandomBytes(formula::kScreenBytes, 99);
  std::fill(tgaLike.begin(), tgaLike.begin() + 18, 0);
  tgaLike[2] = 3;
  auto timLike = formula::PseudoRandomBytes(12288, 100);
  const std::uint8_t tim[] = {0x10, 0, 0, 0,
                              2,    0, 0, 0};  // 16 bits a pixel, no colour table
  std::copy(std::begin(tim), std::end(tim), timLike.begin());
  std::vector<std::string> files = {dir.Write("tga-like", tgaLike),
                                    dir.Write("tim-like", timLike)};
  for (const char* name :
       {"real/genesis-credits_bkg.scr", "variants/hicolour/zx-image-timex81.scr"})
    if (const std::string real = real::CorpusFile(name); !real.empty())
      files.push_back(real);
    else
      std::cout << "not tested: " << name << ": " << real::Absent() << "\n";
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    for (const QtBuild& build : kBuilds)
      for (const char* way : {"data", "pipe"}) {
        SCOPED_TRACE(build.name + ", " + way + ", " + file);
        EXPECT_TRUE(check::SamePicture(ViewOf(Read(build, way, file, true, dir)),
                                       check::LayoutPicture(bytes)));
        EXPECT_EQ(Read(build, way, file, false, dir).answer, "none");
      }
  }
}

// A screen whose first bytes look like another format's header (here a
// BMP's "BM") is a screen by its name, and that format's without one.
TEST(QtPlugin, ScreenThatLooksLikeAnotherFormat) {
  TempDir dir;
  auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 96);
  bytes[0] = 'B', bytes[1] = 'M';
  const std::string file = dir.Write("bm.scr", bytes);
  for (const QtBuild& build : kBuilds) {
    for (const char* way : {"name", "content", "format"}) {
      SCOPED_TRACE(build.name + ", " + way);
      EXPECT_TRUE(check::SamePicture(ViewOf(Read(build, way, file, true, dir)),
                                     check::ScreenPicture(bytes)));
    }
    for (const char* way : {"pipe", "data"}) {
      SCOPED_TRACE(build.name + ", " + way);
      EXPECT_EQ(Read(build, way, file, true, dir), Read(build, way, file, false, dir));
    }
  }
}

// The art scene's formats: each made file and each of ZX-Art's examples, by
// its name, by content from the named file and with its format named, is
// the picture of its format in our colours; the formats with a signature
// are read from a pipe and as nameless bytes too. A .img is a gigascreen
// at a gigascreen's length alone.
TEST(QtPlugin, ArtScenesFormats) {
  TempDir dir;
  const auto files = art::WithZxArtsExamples(SCRKIV_SHARED_DIR "/corpus/zxart",
                                             [](const std::string&) { return true; });
  for (const QtBuild& build : kBuilds)
    for (const art::File& file : files) {
      std::string why;
      const auto picture =
          pictures::PictureOf(*file.format, file.bytes, pictures::OurPalette(), why);
      ASSERT_TRUE(picture) << file.name << ": " << why;
      const check::PictureView expected{picture->Width, picture->Height,
                                        [&](int x, int y) { return picture->At(x, y); }};
      const std::string path = dir.Write(file.name, file.bytes);
      const bool signed_ = !file.format->Signatures.empty();
      for (const char* way : kWays) {
        if (!signed_ && (way == std::string("pipe") || way == std::string("data")))
          continue;
        SCOPED_TRACE(build.name + ", " + way + ", " + file.name);
        const Reading reading = Read(build, way, path, true, dir);
        EXPECT_TRUE(check::SamePicture(ViewOf(reading), expected)) << reading.answer;
        EXPECT_EQ(reading.errors, "");
      }
    }
  // Of another length, a .img is not a gigascreen, nor a .gsc cut short.
  const auto bytes = formula::PseudoRandomBytes(13825, 93);
  for (const QtBuild& build : kBuilds)
    for (const std::string& name : {std::string("disk.img"), std::string("cut.gsc")}) {
      const std::string path =
          dir.Write(name, std::span(bytes).first(name == "disk.img" ? 13825 : 13823));
      for (const char* way : {"name", "content", "format"}) {
        SCOPED_TRACE(build.name + ", " + way + ", " + name);
        EXPECT_EQ(Read(build, way, path, true, dir).answer, "none");
      }
    }
}

// Asked with the format and no device, as Qt asks when a program names the
// format, the plugin answers from the name alone: it reads scr and the art
// formats, and nothing else; it never writes.
TEST(QtPlugin, CapabilitiesWithoutADevice) {
  for (const QtBuild& build : kBuilds) {
    SCOPED_TRACE(build.name);
    EXPECT_EQ(Output(Quoted(build.reader) + " --capabilities " +
                     Quoted(build.plugins + "/imageformats/libscrkiv_scr.so")),
              "scr: read\nmlt: read\nimg: read\npng:\n(none):");
  }
}

// What cannot be a screen gives no picture, whichever way it is read.
TEST(QtPlugin, RefusesWhatCannotBeAScreen) {
  TempDir dir;
  auto screensaver = formula::PseudoRandomBytes(40 * 1024, 92);
  screensaver[0] = 'M', screensaver[1] = 'Z';
  const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
      {"short.scr", formula::PseudoRandomBytes(6143, 93)},
      {"long.scr", formula::PseudoRandomBytes(6977, 94)},
      {"7104.scr", formula::PseudoRandomBytes(7104, 94)},
      {"12287.scr", formula::PseudoRandomBytes(12287, 94)},
      {"12290.scr", formula::PseudoRandomBytes(12290, 94)},
      {"12351.scr", formula::PseudoRandomBytes(12351, 94)},
      {"12354.scr", formula::PseudoRandomBytes(12354, 94)},
      {"screensaver.scr", screensaver},
  };
  for (const QtBuild& build : kBuilds)
    for (const auto& [name, bytes] : files) {
      const std::string file = dir.Write(name, bytes);
      for (const char* way : kWays) {
        SCOPED_TRACE(build.name + ", " + way + ", " + name);
        EXPECT_EQ(Read(build, way, file, true, dir).answer, "none");
      }
    }
}

// A screen behind a valid +3DOS header is a screen every way, even as
// nameless bytes (the header is a signature); a damaged header leaves the
// file refused every way.
TEST(QtPlugin, ScreensBehindAPlus3DosHeader) {
  TempDir dir;
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 97);
  const std::string file = dir.Write("plus3.scr", plus3dos::Headed(code));
  for (const QtBuild& build : kBuilds)
    for (const char* way : kWays) {
      SCOPED_TRACE(build.name + ", " + way);
      EXPECT_TRUE(check::SamePicture(ViewOf(Read(build, way, file, true, dir)),
                                     check::ScreenPicture(code)));
    }
  for (const auto& damaged : plus3dos::DamagedHeaders()) {
    const std::string spoilt = dir.Write("damaged.scr", damaged.File(code));
    for (const QtBuild& build : kBuilds)
      for (const char* way : kWays) {
        SCOPED_TRACE(build.name + ", " + way + ", " + damaged.what);
        EXPECT_EQ(Read(build, way, spoilt, true, dir).answer, "none");
      }
  }
}

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t length) {
  bytes.resize(std::max(bytes.size(), length), 0);
  return bytes;
}

std::vector<std::uint8_t> Pixels(std::size_t count) {
  return formula::PseudoRandomBytes(count, 95);
}

std::vector<std::uint8_t> Ppm() {
  const std::string header = "P6\n46 46\n255\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  const auto pixels = Pixels(46 * 46 * 3);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return Padded(bytes, formula::kScreenBytes);
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at,
                     std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> 8 * i);
}

std::vector<std::uint8_t> Bmp() {
  constexpr int kWidth = 46, kHeight = 44, kRow = 140;  // rows padded to 4 bytes
  std::vector<std::uint8_t> bytes(54 + kRow * kHeight);
  bytes[0] = 'B', bytes[1] = 'M';
  PutLittleEndian(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
  PutLittleEndian(bytes, 10, 54, 4);
  PutLittleEndian(bytes, 14, 40, 4);
  PutLittleEndian(bytes, 18, kWidth, 4);
  PutLittleEndian(bytes, 22, kHeight, 4);
  PutLittleEndian(bytes, 26, 1, 2);
  PutLittleEndian(bytes, 28, 24, 2);
  const auto pixels = Pixels(kRow * kHeight);
  std::copy(pixels.begin(), pixels.end(), bytes.begin() + 54);
  return Padded(bytes, formula::kScreenBytes);
}

// Grey, so that its first bytes are no cursor's (00 00 02 00 is both a
// true-colour TGA's and a CUR's).
std::vector<std::uint8_t> Tga() {
  std::vector<std::uint8_t> bytes(18);
  bytes[2] = 3;  // grey
  PutLittleEndian(bytes, 12, 78, 2);
  PutLittleEndian(bytes, 14, 78, 2);
  bytes[16] = 8;
  const auto pixels = Pixels(78 * 78);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return Padded(bytes, formula::kScreenBytes);
}

std::vector<std::uint8_t> Png() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 40, image.height = 40, image.format = PNG_FORMAT_RGB;
  const auto pixels = Pixels(40 * 40 * 3);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return Padded(bytes, formula::kScreenBytes);  // readers stop at the image's end
}

// GIMP's colour-mapped TGA: a map of 257 entries of 32 bits (one more than
// the 8-bit pixels can use).
std::vector<std::uint8_t> GimpTga() {
  constexpr int kSide = 40, kEntries = 257;
  std::vector<std::uint8_t> bytes(18);
  bytes[1] = 1;  // a colour map
  bytes[2] = 1;  // colour-mapped
  PutLittleEndian(bytes, 5, kEntries, 2);
  bytes[7] = 32;
  PutLittleEndian(bytes, 12, kSide, 2);
  PutLittleEndian(bytes, 14, kSide, 2);
  bytes[16] = 8;
  const auto map = Pixels(kEntries * 4);
  bytes.insert(bytes.end(), map.begin(), map.end());
  const auto pixels = Pixels(kSide * kSide);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return Padded(bytes, formula::kScreenBytes);
}

// A true-colour TGA of 15 bits a pixel with an image identifier (so that
// it does not start like a cursor): one that the MIME database's magic does
// not know, and that kimageformats' reader takes.
std::vector<std::uint8_t> Tga15() {
  constexpr int kSide = 58;
  std::vector<std::uint8_t> bytes(18);
  bytes[0] = 4;  // the identifier's length
  bytes[2] = 2;  // true colour
  PutLittleEndian(bytes, 12, kSide, 2);
  PutLittleEndian(bytes, 14, kSide, 2);
  bytes[16] = 15;
  bytes.resize(18 + 4, '!');  // the identifier
  const auto pixels = Pixels(kSide * kSide * 2);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return Padded(bytes, formula::kScreenBytes);
}

// Plain prose, which no magic knows.
std::vector<std::uint8_t> Prose() {
  std::string text;
  while (text.size() < formula::kScreenBytes)
    text += "A screen file has no header to recognise it by, only its name.\n";
  text.resize(formula::kScreenBytes);
  return types::Text(text);
}

// An XBM that starts with a C comment, which Qt's XBM reader skips.
std::vector<std::uint8_t> CommentedXbm() {
  std::string text =
      "/* drawn by hand */\n#define x_width 64\n#define x_height 96\n"
      "static unsigned char x_bits[] = {\n";
  for (int i = 0; i < 64 / 8 * 96; ++i) text += i % 3 ? "0x5a, " : "0xa5,\n";
  text += "};\n";
  text.resize(formula::kScreenBytes, ' ');
  return types::Text(text);
}

// An SVG that starts with an XML comment.
std::vector<std::uint8_t> CommentedSvg() {
  std::string text =
      "<!-- drawn by hand -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"48\" height=\"32\">\n";
  for (int i = 0; text.size() < 6800; ++i)
    text += "<rect x=\"" + std::to_string(i % 48) + "\" y=\"" + std::to_string(i % 32) +
            "\" width=\"1\" height=\"1\" fill=\"#" + (i % 2 ? "f00" : "00f") + "\"/>\n";
  text += "</svg>\n";
  text.resize(formula::kScreenBytes, ' ');
  return types::Text(text);
}

// A header of one of Qt's own readers followed by anything, at a screen's
// length: whatever that reader makes of it, the plugin leaves it alone.
std::vector<std::uint8_t> Signed(const std::string& signature) {
  auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 98);
  std::copy(signature.begin(), signature.end(), bytes.begin());
  return bytes;
}

// Files of other formats, of a screen file's length, named without .scr and
// read by their content or as nameless bytes, give exactly what Qt gives
// for them without our plugin: real files of Qt's readers, text formats
// that start with a comment and plain prose, GIMP's TGA and a 15-bit one,
// and the signature of each of Qt's own readers in front of anything.
TEST(QtPlugin, OtherFormatsOfAScreensLengthStayTheirs) {
  TempDir dir;
  const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
      {"image.png", Png()},
      {"image.ppm", Ppm()},
      {"image.bmp", Bmp()},
      {"image.tga", Tga()},
      {"gimp.tga", GimpTga()},
      {"15-bit.tga", Tga15()},
      {"notes.txt", Prose()},
      {"commented.xbm", CommentedXbm()},
      {"commented.svg", CommentedSvg()},
      {"signed.png", Signed("\x89PNG\r\n\x1a\n")},
      {"signed.jpg", Signed("\xff\xd8\xff")},
      {"signed.gif", Signed("GIF89a")},
      {"signed-87a.gif", Signed("GIF87a")},
      {"signed.bmp", Signed("BM")},
      {"signed.xpm", Signed("/* XPM */")},
      {"signed.xbm", Signed("#define")},
      {"signed.ico", Signed(std::string("\0\0\1\0", 4))},
      {"signed.cur", Signed(std::string("\0\0\2\0", 4))},
      {"signed.pbm", Signed("P1\n")},
      {"signed.pgm", Signed("P5 ")},
      {"signed.ppm", Signed("P6\t")},
  };
  for (const QtBuild& build : kBuilds)
    for (const auto& [name, bytes] : files) {
      ASSERT_EQ(bytes.size(), formula::kScreenBytes) << name;
      const std::string file = dir.Write(name, bytes);
      for (const char* way : {"content", "data", "pipe"}) {
        SCOPED_TRACE(build.name + ", " + way + ", " + name);
        EXPECT_EQ(Read(build, way, file, true, dir), Read(build, way, file, false, dir));
      }
    }
}

// The plugin's own rules hold where no MIME database tells other formats
// apart: Qt 5 without shared-mime-info's files (Qt 6 carries a copy of its
// own): screens are still read, and TGA headers, which the database knows
// too, text and Qt's signatures stay other formats'.
TEST(QtPlugin, OwnRulesWithoutAMimeDatabase) {
  TempDir dir;
  const std::string nowhere = "XDG_DATA_DIRS=" + (dir.path() / "none").string() +
                              " XDG_DATA_HOME=" + (dir.path() / "none").string();
  const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
      {"image.tga", Tga()},   {"gimp.tga", GimpTga()},      {"15-bit.tga", Tga15()},
      {"notes.txt", Prose()}, {"signed.bmp", Signed("BM")},
  };
  const std::string screen =
      dir.Write("screen", formula::PseudoRandomBytes(formula::kScreenBytes, 90));
  for (const QtBuild& build : kBuilds) {
    if (build.name != "Qt5") continue;
    EXPECT_EQ(Read(build, "data", screen, true, dir, nowhere).answer, "? 256x192")
        << "a screen is still one";
    for (const auto& [name, bytes] : files) {
      const std::string file = dir.Write(name, bytes);
      SCOPED_TRACE(build.name + ", " + name);
      EXPECT_EQ(Read(build, "data", file, true, dir, nowhere),
                Read(build, "data", file, false, dir, nowhere));
    }
  }
}

// Nameless bytes are a screen only at a screen file's exact length; a file
// named .scr is one at any length from a bitmap to a screen with palette,
// and at each Timex layout's.
TEST(QtPlugin, NamelessScreensOnlyAtAScreenFilesLength) {
  struct Row {
    std::size_t length;
    bool exact;
    std::string named;  // the picture's size by name, or "none"
  };
  const Row rows[] = {
      {6144, true, "256x192"},  {6500, false, "256x192"}, {6912, true, "256x192"},
      {6950, false, "256x192"}, {6976, true, "256x192"},  {12288, true, "256x192"},
      {12289, true, "512x384"}, {12300, false, "none"},   {12352, true, "256x192"},
      {12353, true, "512x384"},
  };
  TempDir dir;
  for (const QtBuild& build : kBuilds)
    for (const Row& row : rows) {
      const auto bytes = formula::PseudoRandomBytes(row.length, 99);
      const std::string file = dir.Write("screen.scr", bytes);
      SCOPED_TRACE(build.name + ", " + std::to_string(row.length) + " bytes");
      EXPECT_EQ(Read(build, "data", file, true, dir).answer,
                row.exact ? "? " + row.named : "none");
      EXPECT_EQ(Read(build, "name", file, true, dir).answer,
                row.named == "none" ? "none" : "scr " + row.named);
    }
}

}  // namespace
