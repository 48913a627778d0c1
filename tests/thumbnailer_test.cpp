// The thumbnailer run as the desktop runs it: its pictures against the
// format's placement rule at every kind of size, its answer to files that are
// no screens, and its output written in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "containers.h"
#include "pictures.h"
#include "support/containers_made.h"
#include "support/loading_tapes.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/png_image.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

struct Result {
  int status = -1;
  std::string errors;  // what it wrote on standard error
};

// Runs the thumbnailer (under the given command prefix, if any) with
// arguments; its standard error goes to a file.
Result RunThumbnailer(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& prefix = {},
                      const std::string& binary = SCRKIV_THUMBNAILER) {
  TempDir scratch;
  const std::string errors = scratch.path() / "stderr";
  std::vector<std::string> command = prefix;
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(errors);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          {std::istreambuf_iterator<char>(in), {}}};
}

// One channel of the picture's area mean under thumbnail pixel (tx, ty) of
// a width x height thumbnail, written out with the area each picture pixel
// shares with it.
double AreaMean(const check::PictureView& picture, int tx, int ty, int width, int height,
                int shift) {
  const double sx = double(picture.width) / width, sy = double(picture.height) / height;
  double sum = 0;
  for (int y = static_cast<int>(ty * sy);
       y < std::min<double>(picture.height, (ty + 1) * sy); ++y)
    for (int x = static_cast<int>(tx * sx);
         x < std::min<double>(picture.width, (tx + 1) * sx); ++x) {
      const double w = std::min(x + 1.0, (tx + 1) * sx) - std::max<double>(x, tx * sx);
      const double h = std::min(y + 1.0, (ty + 1) * sy) - std::max<double>(y, ty * sy);
      sum += w * h * ((picture.pixel(x, y) >> shift) & 0xFF);
    }
  return sum / (sx * sy);
}

// The picture at half its width and height: each pixel the rounded mean of
// a 2 x 2 block, channel by channel.
check::PictureView HalfSizePicture(const check::PictureView& picture) {
  return {picture.width / 2, picture.height / 2, [picture](int x, int y) {
            std::uint32_t rgb = 0;
            for (int shift : {16, 8, 0}) {
              std::uint32_t sum = 0;
              for (int dy : {0, 1})
                for (int dx : {0, 1})
                  sum += (picture.pixel(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
              rgb |= (sum + 2) / 4 << shift;
            }
            return rgb;
          }};
}

// Compares every pixel of the thumbnail with the picture that the screen's
// layout gives: blocks of exactly the picture's pixel colour from its own
// width up, 2 x 2 means at half of it, area means (to within rounding) at
// other sizes below it. The thumbnail must be width x height pixels.
void ExpectThumbnailOf(std::span<const std::uint8_t> screen, const Image& image,
                       int width, int height) {
  const check::PictureView picture = check::LayoutPicture(screen);
  const check::PictureView shown{image.width, image.height,
                                 [&image](int x, int y) { return image.At(x, y); }};
  if (width >= picture.width || 2 * width == picture.width) {
    const check::PictureView expected =
        width < picture.width ? HalfSizePicture(picture)
                              : check::LayoutPicture(screen, width / picture.width);
    EXPECT_TRUE(check::SamePicture(shown, expected));
    return;
  }
  ASSERT_EQ(image.width, width) << "the thumbnail's width";
  ASSERT_EQ(image.height, height) << "the thumbnail's height";
  int wrong = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      bool right = true;
      for (int shift : {16, 8, 0})
        right &= std::abs(static_cast<double>((image.At(x, y) >> shift) & 0xFF) -
                          AreaMean(picture, x, y, image.width, image.height, shift)) <=
                 0.5 + 1e-9;
      if (!right && wrong++ == 0)
        ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): " << std::hex
                      << image.At(x, y);
    }
  EXPECT_EQ(wrong, 0) << "pixels differ";
}

TEST(Thumbnailer, SizesGiveTheLargestPictureThatFits) {
  struct Row {
    int size, width, height;
  };
  const Row rows[] = {{16, 16, 12},    {100, 100, 75},    {128, 128, 96},
                      {255, 255, 191}, {256, 256, 192},   {300, 256, 192},
                      {512, 512, 384}, {1024, 1024, 768}, {4096, 4096, 3072}};
  TempDir dir;
  auto screen = formula::PseudoRandomBytes(formula::kScreenBytes, 51);
  const std::string input = dir.Write("screen.scr", screen);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "size " << row.size);
    const std::string output = dir.path() / "thumbnail";  // no .png, as services name it
    const Result result = RunThumbnailer({"-s", std::to_string(row.size), input, output});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    ExpectThumbnailOf(screen, ReadPng(output), row.width, row.height);
  }
}

// Every layout a screen file's length gives: a bitmap alone (bright white
// on black, where the viewer shows black on black), a whole screen, one with a
// ULAplus palette, and the Timex screens with and without one; 256 by
// default, and a hi-res picture of 512 x 384 at its own size and from 2 x 2
// means at 256; a file:// URI.
TEST(Thumbnailer, EveryLayout) {
  struct Row {
    std::size_t length;
    int size, width, height;
  };
  const Row rows[] = {{6144, 0, 256, 192},      {6912, 0, 256, 192},
                      {6976, 0, 256, 192},      {12288, 0, 256, 192},
                      {12352, 0, 256, 192},     {12289, 0, 256, 192},
                      {12353, 0, 256, 192},     {12289, 512, 512, 384},
                      {12353, 1024, 1024, 768}, {12353, 200, 200, 150}};
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.length << " bytes, size " << row.size);
    const auto bytes = formula::PseudoRandomBytes(row.length, 52);
    const std::string input = dir.Write("a screen.scr", bytes);
    const std::string uri = "file://" + (dir.path() / "a%20screen.scr").string();
    const std::string output = dir.path() / "out.png";
    std::vector<std::string> arguments = {uri, output};
    if (row.size) arguments.insert(arguments.begin(), {"-s", std::to_string(row.size)});
    const Result result = RunThumbnailer(arguments);
    EXPECT_EQ(result.status, 0) << result.errors;
    ExpectThumbnailOf(bytes, ReadPng(output), row.width, row.height);
  }
}

// A file named .scr is a screen, whatever its first bytes: a screen that
// begins as a tape's, a snapshot's, a disk's or an art format's signature
// does gets its own thumbnail.
TEST(Thumbnailer, ScreensThatBeginLikeAnotherFormat) {
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  for (const std::string_view signature :
       {std::string_view("ZXTape!\x1a\x01\x14"), std::string_view("PZXT"),
        std::string_view("ZXST"), std::string_view("SINCLAIR"),
        std::string_view("MV - CPCEMU"), std::string_view("MGH\x01\x08")}) {
    SCOPED_TRACE(signature);
    auto bytes = formula::PseudoRandomBytes(6912, 58);
    std::copy(signature.begin(), signature.end(), bytes.begin());
    const std::string input = dir.Write("signed.scr", bytes);
    std::filesystem::remove(output);
    const Result result = RunThumbnailer({"-s", "256", input, output});
    EXPECT_EQ(result.status, 0) << result.errors;
    ExpectThumbnailOf(bytes, ReadPng(output), 256, 192);
  }
}

// Every real file of each layout, at the default size and at the picture's
// own.
TEST(Thumbnailer, RealFiles) {
  SKIP_WITHOUT_REAL_SCREENS();
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  for (const real::Screen& file : real::Screens()) {
    const int width = check::LayoutPicture(file.ScreenBytes()).width;
    for (int size : {256, width}) {
      SCOPED_TRACE(file.name + " at " + std::to_string(size));
      const Result result =
          RunThumbnailer({"-s", std::to_string(size), file.path, output});
      EXPECT_EQ(result.status, 0) << result.errors;
      ExpectThumbnailOf(file.ScreenBytes(), ReadPng(output), size, size * 3 / 4);
    }
  }
  for (const real::Screen& file : real::NotScreens()) {
    std::filesystem::remove(output);
    EXPECT_EQ(RunThumbnailer({file.path, output}).status, 1) << file.name;
    EXPECT_FALSE(std::filesystem::exists(output)) << file.name;
  }
}

// Files that are no screens: status 1, one line on standard error, and no
// output file.
// Inputs refused with their message: status 1, the one line on standard
// error, and no output file.
struct Refused {
  std::string input, message;
};
void ExpectRefused(std::span<const Refused> Rows, const TempDir& dir) {
  for (const Refused& row : Rows) {
    SCOPED_TRACE(row.input);
    const std::string output = dir.path() / "out.png";
    const Result result = RunThumbnailer({"-s", "128", row.input, output});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors,
              "scrkiv-thumbnailer: " + row.input + ": " + row.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(output)) << "nothing is written";
  }
}

TEST(Thumbnailer, RefusesWhatCannotBeAScreen) {
  TempDir dir;
  const std::string fifo = dir.path() / "fifo.scr";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<Refused> rows = {
      {dir.path() / "missing.scr", "No such file or directory"},
      {dir.path(), "not a regular file"},
      {fifo, "not a regular file"},
      {"http://example.org/a.scr", "not a local file"},
      {"file://elsewhere/a.scr", "not a local file"},
  };
  // Lengths no layout has: below a bitmap, between the layouts, next to
  // each Timex one, and a screensaver's.
  for (std::size_t length :
       {0u, 6143u, 6977u, 7104u, 12287u, 12290u, 12351u, 12354u, 200000u})
    rows.push_back({dir.Write(std::to_string(length) + ".scr",
                              formula::PseudoRandomBytes(length, 1)),
                    "not a screen file (" + std::to_string(length) + " bytes)"});
  ExpectRefused(rows, dir);
}

// Root reads anything: the thumbnailer runs as nobody, from a copy that
// nobody may run.
TEST(Thumbnailer, UnreadableFileIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string input = dir.Write("secret.scr", formula::PseudoRandomBytes(6912, 1));
  ::chmod(input.c_str(), 0600);
  const std::string binary = dir.path() / "scrkiv-thumbnailer";
  std::filesystem::copy_file(SCRKIV_THUMBNAILER, binary);
  ::chmod(binary.c_str(), 0755);
  const std::string output = dir.path() / "out.png";
  const Result result = RunThumbnailer(
      {input, output}, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
      binary);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "scrkiv-thumbnailer: " + input + ": Permission denied\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(Thumbnailer, UsageErrors) {
  const std::vector<std::vector<std::string>> rows = {{},
                                                      {"a.scr"},
                                                      {"-s", "0", "a", "b"},
                                                      {"-s", "x", "a", "b"},
                                                      {"-s", "4097", "a", "b"},
                                                      {"-q", "a", "b"},
                                                      {"a", "b", "c"},
                                                      {"-s"}};
  for (const auto& arguments : rows) {
    const Result result = RunThumbnailer(arguments);
    EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
    EXPECT_EQ(result.errors, "usage: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT\n");
  }
}

// A thumbnail service that made the output file and reads it back through
// the handle it holds sees the thumbnail: the file is written in place.
TEST(Thumbnailer, OutputIsWrittenInPlace) {
  TempDir dir;
  const auto screen = formula::PseudoRandomBytes(6912, 53);
  const std::string input = dir.Write("in.scr", screen);
  const std::string output =
      dir.Write("tumbler-XXXX", std::vector<std::uint8_t>(100000, 'x'));
  const int held = ::open(output.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  EXPECT_EQ(RunThumbnailer({"-s", "128", input, output}).status, 0);
  const std::string copy = dir.path() / "read-through-the-old-handle.png";
  {
    std::ofstream out(copy, std::ios::binary);
    char buffer[4096];
    for (ssize_t got; (got = ::read(held, buffer, sizeof buffer)) > 0;)
      out.write(buffer, got);
  }
  ::close(held);
  // The old handle reads the new thumbnail, and only it: a PNG reader stops
  // at the image's end, so the file must end there too, with no tail of
  // the longer file it was written over.
  ExpectThumbnailOf(screen, ReadPng(copy), 128, 96);
  std::ifstream written(copy, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), {}};
  const std::string pngEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  EXPECT_TRUE(bytes.ends_with(pngEnd)) << bytes.size() << " bytes, not ending in IEND";
}

// A full disk is a device of its own (as /dev/full is) in the test's folder
// when the test may make one: a thumbnailer that wrongly replaced its output
// would take that one away, not the machine's /dev/full.
std::string FullDevice(const TempDir& dir) {
  const std::string full = dir.path() / "full";
  return ::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0 ? full : "/dev/full";
}

TEST(Thumbnailer, FailedWriteIsStatusOne) {
  TempDir dir;
  const std::string input = dir.Write("in.scr", formula::PseudoRandomBytes(6912, 54));
  for (const std::string& output :
       {FullDevice(dir), (dir.path() / "no/such/dir.png").string()}) {
    const Result result = RunThumbnailer({input, output});
    EXPECT_EQ(result.status, 1) << output;
    EXPECT_EQ(result.errors.rfind("scrkiv-thumbnailer: " + output + ": cannot ", 0), 0u)
        << result.errors;
  }
}

// GNOME's thumbnail factory runs thumbnailers under bubblewrap with nothing
// but /usr: the program needs no other file.
TEST(Thumbnailer, RunsInASandboxThatSeesOnlyUsr) {
  if (std::system("bwrap --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bwrap";
  TempDir dir;
  const auto screen = formula::PseudoRandomBytes(6912, 55);
  const std::string input = dir.Write("in.scr", screen);
  const Result result = RunThumbnailer({"-s", "128", "/in.scr", "/out/thumbnail.png"},
                                       {"bwrap",
                                        "--ro-bind",
                                        "/usr",
                                        "/usr",
                                        "--symlink",
                                        "usr/lib",
                                        "/lib",
                                        "--symlink",
                                        "usr/lib64",
                                        "/lib64",
                                        "--symlink",
                                        "usr/bin",
                                        "/bin",
                                        "--proc",
                                        "/proc",
                                        "--dev",
                                        "/dev",
                                        "--ro-bind",
                                        SCRKIV_THUMBNAILER,
                                        SCRKIV_THUMBNAILER,
                                        "--ro-bind",
                                        input,
                                        "/in.scr",
                                        "--bind",
                                        dir.path(),
                                        "/out",
                                        "--unshare-all",
                                        "--die-with-parent"});
  EXPECT_EQ(result.status, 0) << result.errors;
  ExpectThumbnailOf(screen, ReadPng(dir.path() / "thumbnail.png"), 128, 96);
}

// A screen behind a valid +3DOS header gets the thumbnail of the screen; a
// damaged header leaves the file refused, whatever its length.
TEST(Thumbnailer, ScreensBehindAPlus3DosHeader) {
  TempDir dir;
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 56);
  const std::string output = dir.path() / "out.png";
  const std::string input = dir.Write("plus3.scr", plus3dos::Headed(code));
  const Result result = RunThumbnailer({input, output});
  EXPECT_EQ(result.status, 0) << result.errors;
  ExpectThumbnailOf(code, ReadPng(output), 256, 192);
  for (const auto& damaged : plus3dos::DamagedHeaders()) {
    SCOPED_TRACE(damaged.what);
    std::filesystem::remove(output);
    const auto bytes = damaged.File(code);
    const std::string file = dir.Write("damaged.scr", bytes);
    const Result refused = RunThumbnailer({file, output});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "scrkiv-thumbnailer: " + file + ": not a screen file (" +
                                  std::to_string(bytes.size()) + " bytes)\n");
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

}  // namespace

namespace {

// A made file of each format, named as a user keeps it, with the screen
// the thumbnail must show.
struct MadeContainer {
  std::string name;
  made::Bytes file, screen;
};

std::vector<MadeContainer> MadeContainers() {
  const auto screen = formula::PseudoRandomBytes(6912, 61);
  const auto hiRes = formula::PseudoRandomBytes(12288, 62);
  const auto palette = formula::PseudoRandomBytes(64, 63);
  std::vector<MadeContainer> files;
  const auto tape = std::vector<made::Bytes>{made::Header(3, "screen", 6912, 16384),
                                             made::Data(screen)};
  files.push_back({"game.tap", made::Tap(tape), screen});
  files.push_back(
      {"game.tzx", made::Tzx({made::Turbo(tape[0]), made::Turbo(tape[1])}), screen});
  files.push_back({"game.pzx", made::Pzx(tape), screen});
  files.push_back(
      {"game.trd", made::Trd({{"screen", 'C', 16384, 6912, screen}}), screen});
  files.push_back(
      {"game.scl", made::Scl({{"screen", 'C', 16384, 6912, screen}}), screen});
  files.push_back(
      {"game.dsk", made::Plus3Dsk({{"SCREEN", plus3dos::Headed(screen)}}), screen});
  made::Memory memory(64);
  memory.Show(5, screen);
  files.push_back({"game.sna", made::Sna48K(memory), screen});
  made::Bytes withPalette = screen;
  withPalette.insert(withPalette.end(), palette.begin(), palette.end());
  files.push_back(
      {"game.szx", made::Szx(memory, {.packed = true, .palette = palette}), withPalette});
  memory.ShowTimex(5, hiRes);
  made::Bytes hiResFile = hiRes;
  hiResFile.push_back(0x06 | 2 << 3);
  files.push_back({"timex.z80",
                   made::Z80Pages(memory, 3, 14, false, 0, 0x06 | 2 << 3, true),
                   hiResFile});
  return files;
}

// Each format's made file at a thumbnail's sizes and at the picture's own,
// given as a path and as a URI; its signature tells a renamed file.
TEST(Thumbnailer, TapesSnapshotsAndDisks) {
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  for (const auto& made : MadeContainers()) {
    const std::string input = dir.Write(made.name, made.file);
    const int width = check::LayoutPicture(made.screen).width;
    for (const int size : {128, 256, width}) {
      SCOPED_TRACE(made.name + " at " + std::to_string(size));
      const Result result = RunThumbnailer({"-s", std::to_string(size), input, output});
      EXPECT_EQ(result.status, 0) << result.errors;
      EXPECT_EQ(result.errors, "");
      ExpectThumbnailOf(made.screen, ReadPng(output), size, size * 3 / 4);
    }
  }
  const auto tzx = MadeContainers()[1];
  const Result renamed = RunThumbnailer({dir.Write("game.bin", tzx.file), output});
  EXPECT_EQ(renamed.status, 0) << renamed.errors;
  ExpectThumbnailOf(tzx.screen, ReadPng(output), 256, 192);
}

// How many bytes of Path a command read, by strace's record of its calls:
// reads and positioned reads on the descriptors that opened it.
std::size_t BytesReadFrom(const std::string& Path, const std::string& Log) {
  static const std::regex opened(R"~(open(at)?\(.*"(.*)", .*\)\s+=\s+(\d+)$)~");
  static const std::regex read(R"~(\b(p?read(64)?)\((\d+), .*\)\s+=\s+(\d+)$)~");
  std::set<int> descriptors;
  std::size_t bytes = 0;
  std::ifstream calls(Log);
  std::smatch m;
  for (std::string line; std::getline(calls, line);) {
    if (std::regex_search(line, m, opened) && m[2] == Path)
      descriptors.insert(std::stoi(m[3]));
    else if (std::regex_search(line, m, read) && descriptors.contains(std::stoi(m[3])))
      bytes += std::stoul(m[4]);
  }
  return bytes;
}

// A full TR-DOS image (640 KiB) and an SCL image give their screen from two
// reads: the catalogue at the start, which says where the screen lies, and
// the screen's bytes far into the image; nothing else of it is read. A
// screen that lies past the end is said to, as the reader says it.
TEST(Thumbnailer, TrDosImagesReadOnlyTheirCatalogueAndScreen) {
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  const auto screen = formula::PseudoRandomBytes(6912, 95);
  // Eight files of 255 sectors each (TR-DOS's largest), then the screen.
  std::vector<made::DiskFile> files;
  for (unsigned i = 0; i < 8; ++i)
    files.push_back({"part" + std::to_string(i), 'C', 24576, 65280,
                     formula::PseudoRandomBytes(65280, 96 + i)});
  files.push_back({"screen", 'C', 16384, 6912, screen});
  for (const auto& [name, image] : {std::pair{"full.trd", made::Trd(files)},
                                    std::pair{"game.scl", made::Scl(files)}}) {
    SCOPED_TRACE(name);
    const std::string input = dir.Write(name, image);
    const std::string log = dir.path() / "strace.log";
    const Result result =
        RunThumbnailer({"-s", "128", input, output},
                       {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-s",
                        "0", "-o", log, "-e", "trace=open,openat,read,pread64"});
    EXPECT_EQ(result.status, 0) << result.errors;
    ExpectThumbnailOf(screen, ReadPng(output), 128, 96);
    EXPECT_LE(BytesReadFrom(input, log), 32 + containers::kTrDosCatalogueBytes + 6912);
    EXPECT_GE(BytesReadFrom(input, log), 6912u);
  }
  std::filesystem::remove(output);
  auto cut = made::Trd(files);
  cut.resize((16 + 8 * 255) * 256 + 6911);  // the screen but for its last byte
  const Refused rows[] = {
      {dir.Write("cut.trd", cut), "file 9 lies past the end of the image"}};
  ExpectRefused(rows, dir);
}

// A container without a screen, one cut short, another system's file of
// the same name, one larger than any real one (refused unread): status 1,
// one line that says why, nothing written.
TEST(Thumbnailer, ContainersWithoutAScreen) {
  TempDir dir;
  const auto basic =
      made::Tap({made::Header(0, "loader", 10, 10), made::Data(made::Bytes(10, 0))});
  auto cut = MadeContainers()[0].file;
  cut.resize(cut.size() - 1);
  const std::string text = "! scale.scl\n!\nTwelve tones\n 12\n!\n 100.0\n";
  const std::string huge = dir.path() / "huge.tap";
  { std::ofstream(huge).put('x'); }
  std::filesystem::resize_file(huge, (16 << 20) + 1);
  const Refused rows[] = {
      {dir.Write("basic.tap", basic),
       "no loading screen among its 2 data blocks; loaded on an emulated Spectrum: no "
       "loading "
       "screen was shown while the tape played"},
      {dir.Write("cut.tap", cut), "a block at byte 21 runs past the end"},
      {dir.Write("scale.scl", made::Bytes(text.begin(), text.end())), "no SCL signature"},
      {dir.Write("cpc.sna", made::Bytes(65792, 0)),
       "its length does not fit the bank paged in (0)"},
      {huge, "larger than any tape, snapshot or disk image (16777217 bytes)"},
      {dir.Write("unknown.bin", made::Bytes(49179, 0)),
       "not a screen file (49179 bytes)"},
  };
  ExpectRefused(rows, dir);
}

// The real tapes, snapshots and disks of the shared corpus: the expected
// screen where there is one, no thumbnail where there is none. A tape whose
// screen only a running Spectrum shows gives that screen where the corpus
// knows it; the others without a stored screen give none, or the screen
// loading them showed.
TEST(Thumbnailer, RealContainers) {
  SKIP_WITHOUT_REAL_CONTAINERS();
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  for (const auto& container : real::Containers()) {
    SCOPED_TRACE(container.name);
    std::filesystem::remove(output);
    const Result result = RunThumbnailer({"-s", "128", container.path, output});
    const bool tape = container.name.starts_with("tap/") ||
                      container.name.starts_with("tzx/") ||
                      container.name.starts_with("pzx/");
    if (container.expected == "screen" || !container.loaded.empty()) {
      EXPECT_EQ(result.status, 0) << result.errors;
      ExpectThumbnailOf(
          container.expected == "screen" ? container.screen : container.loaded,
          ReadPng(output), 128, 96);
    } else if (tape && result.status == 0) {
      std::cout << "[ NOTE ] " << container.name << ": a loading screen, loaded\n";
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1)
          << result.errors;
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

// Tapes whose screen only a running Spectrum shows: each made one gives
// its screen or, with one line, none. Without the tape loader beside it
// (a thumbnailer installed alone), the thumbnailer says what the plain
// rules found.
TEST(Thumbnailer, TapesLoadedOnASpectrum) {
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  for (const auto& tape : loading::LoadingTapes()) {
    SCOPED_TRACE(tape.Name);
    std::filesystem::remove(output);
    const std::string input = dir.Write(tape.Name, tape.File);
    const Result result = RunThumbnailer({"-s", "128", input, output});
    if (tape.Screen) {
      EXPECT_EQ(result.status, 0) << result.errors;
      ExpectThumbnailOf(*tape.Screen, ReadPng(output), 128, 96);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1)
          << result.errors;
      EXPECT_NE(result.errors.find(
                    "; loaded on an emulated Spectrum: no loading screen was shown"),
                std::string::npos)
          << result.errors;
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
  // A headerless screen is a guess: where the Spectrum shows none, it is
  // the thumbnail.
  const made::Bytes guess = loading::Picture(3);
  const std::string guessOnly = dir.Write("guess.tap", made::Tap({made::Data(guess)}));
  std::filesystem::remove(output);
  EXPECT_EQ(RunThumbnailer({"-s", "128", guessOnly, output}).status, 0);
  ExpectThumbnailOf(guess, ReadPng(output), 128, 96);
  const std::string alone = dir.path() / "scrkiv-thumbnailer";
  std::filesystem::copy_file(SCRKIV_THUMBNAILER, alone);
  const std::string input =
      dir.Write("packed.tap", loading::PackedScreen(loading::Picture(0)));
  const Result result = RunThumbnailer({input, output}, {}, alone);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "scrkiv-thumbnailer: " + input +
                               ": no loading screen among its 4 data blocks\n");
}

// An environment variable set for as long as it lives, then as it was.
class TSetEnvironment {
 public:
  TSetEnvironment(const char* Name, const std::string& Value) : name_(Name) {
    if (const char* old = std::getenv(Name)) old_ = old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~TSetEnvironment() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  TSetEnvironment(const TSetEnvironment&) = delete;
  TSetEnvironment& operator=(const TSetEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Sinclair's ROMs in the user's own folder ($XDG_DATA_HOME/scrkiv/roms,
// or ~/.local/share/scrkiv/roms without it) are handed to the tape loader:
// a tape that checks for the 48K ROM then shows its screen, and with the
// 128K's ROMs too a tape that refuses a 48K shows its own. Another file
// of a ROM's name is not taken, and neither is a folder that is not
// absolute. (The ROMs are read from the shared folder beside the project.)
TEST(Thumbnailer, TapesLoadedOnTheUsersSinclairRoms) {
  std::map<std::string, made::Bytes> roms;
  for (const char* name : {"48.rom", "128-0.rom", "128-1.rom"}) {
    std::ifstream in(std::string(SCRKIV_SHARED_DIR "/roms/") + name, std::ios::binary);
    roms[name] = made::Bytes((std::istreambuf_iterator<char>(in)), {});
    if (roms[name].size() != 16384)
      GTEST_SKIP() << "no Sinclair ROM " << name << " in " SCRKIV_SHARED_DIR "/roms";
  }
  if (std::filesystem::exists("/usr/share/spectrum-roms/48.rom"))
    GTEST_SKIP() << "the system has Sinclair's ROMs: a tape loads on them with or "
                    "without the user's";
  TempDir dir;
  const auto folder = [&](const std::string& top, const std::vector<std::string>& names,
                          bool changed) {
    std::filesystem::create_directories(dir.path() / top / "scrkiv/roms");
    for (const auto& name : names) {
      made::Bytes bytes = roms[name];
      if (changed) bytes[0x153B] ^= 1;  // no longer the known dump
      dir.Write(top + "/scrkiv/roms/" + name, bytes);
    }
    return (dir.path() / top).string();
  };
  const std::string only48 = folder("only48", {"48.rom"}, false),
                    all = folder("all", {"48.rom", "128-0.rom", "128-1.rom"}, false),
                    wrong = folder("wrong", {"48.rom", "128-0.rom", "128-1.rom"}, true);
  std::filesystem::create_directories(dir.path() / "home/.local/share");
  std::filesystem::rename(dir.path() / "only48/scrkiv",
                          dir.path() / "home/.local/share/scrkiv");
  const std::string home = dir.path() / "home", nowhere = dir.path() / "nowhere";
  const auto tapes = loading::RomTapes();
  const std::string checks = dir.Write(tapes[1].Name, tapes[1].File),
                    refuses = dir.Write(tapes[3].Name, tapes[3].File);
  ASSERT_EQ(tapes[1].Name, "checks-the-rom.tap");
  ASSERT_EQ(tapes[3].Name, "refuses-a-48k.tzx");
  const std::string output = dir.path() / "out.png";
  // XDG_DATA_HOME, HOME, the tape, and whether it shows its picture.
  const std::tuple<std::string, std::string, std::string, bool> cases[] = {
      {all, nowhere, checks, true}, {all, nowhere, refuses, true},
      {"", home, checks, true},     {"", home, refuses, false},
      {wrong, home, checks, false}, {wrong, home, refuses, false},
      {"all", home, checks, true},  {"", nowhere, checks, false},
  };
  for (const auto& [dataHome, userHome, input, shown] : cases) {
    SCOPED_TRACE("XDG_DATA_HOME=" + dataHome + " HOME=" + userHome + " " + input);
    TSetEnvironment setData("XDG_DATA_HOME", dataHome), setHome("HOME", userHome);
    std::filesystem::remove(output);
    const Result result = RunThumbnailer({"-s", "256", input, output});
    if (shown) {
      EXPECT_EQ(result.status, 0) << result.errors;
      ExpectThumbnailOf(*tapes[1].OnSinclair, ReadPng(output), 256, 192);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.errors.find("no loading screen was shown"), std::string::npos)
          << result.errors;
    }
  }
}

}  // namespace

namespace {

// The art scene's formats, by their names: the thumbnail at the picture's
// own width is the picture itself (ZX-Art's examples, drawn in our colours,
// and a gigascreen of black over bright white, which blends to 188 in each
// channel); a file of a length its format does not have (a .img disk
// image, a gigascreen's length but for a byte) is refused before a byte of
// it is read, and one whose header says another length after it is read.
TEST(Thumbnailer, ArtScenesFormats) {
  TempDir dir;
  const std::string output = dir.path() / "out.png";
  made::Bytes giga(6912, 0);
  giga.resize(6912 + 6144, 0);
  giga.resize(13824, 0x78);
  const std::string blend = dir.Write("blend.img", giga);
  const Result result = RunThumbnailer({"-s", "256", blend, output});
  ASSERT_EQ(result.status, 0) << result.errors;
  const Image blended = ReadPng(output);
  ASSERT_EQ(blended.width, 256);
  ASSERT_EQ(blended.height, 192);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(blended.At(x, y), 0xBCBCBCu);

  const std::string zxart = SCRKIV_SHARED_DIR "/corpus/zxart";
  if (std::filesystem::exists(zxart + "/MANIFEST.tsv")) {
    for (const char* name : {"example.mg1", "example.bsc", "example.mc", "example.3",
                             "example.hlr", "example.bmc4", "example.hrg", "example.nxi",
                             "sl2-640x256.sl2", "example.ch$", "example.bsp"}) {
      SCOPED_TRACE(name);
      const std::string input = zxart + "/" + name;
      std::ifstream in(input, std::ios::binary);
      const made::Bytes file((std::istreambuf_iterator<char>(in)), {});
      std::string why;
      const auto format = pictures::FormatNamed(name);
      ASSERT_TRUE(format);
      const auto picture =
          pictures::PictureOf(*format, file, pictures::OurPalette(), why);
      ASSERT_TRUE(picture) << why;
      const Result made =
          RunThumbnailer({"-s", std::to_string(picture->Width), input, output});
      ASSERT_EQ(made.status, 0) << made.errors;
      const Image image = ReadPng(output);
      ASSERT_EQ(image.width, picture->Width);
      ASSERT_EQ(image.height, picture->Height);
      std::size_t wrong = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          wrong += image.At(x, y) != picture->At(x, y);
      EXPECT_EQ(wrong, 0u);
    }
  } else {
    std::cout << "ZX-Art's examples are not tested: " << zxart
              << "/MANIFEST.tsv is absent\n";
  }

  // A MultiArtist picture of another name is known by its signature.
  made::Bytes multiArtist(14080, 0);
  const std::uint8_t header[] = {'M', 'G', 'H', 1, 8, 2, 5};
  std::copy(std::begin(header), std::end(header), multiArtist.begin());
  std::fill(multiArtist.begin() + 256 + 6144, multiArtist.begin() + 256 + 6912, 0x0F);
  std::fill(multiArtist.begin() + 256 + 6912 + 6144, multiArtist.end(), 0x38);
  std::string why;
  const auto expected = pictures::PictureOf(*pictures::FormatKeyed("mg"), multiArtist,
                                            pictures::OurPalette(), why);
  ASSERT_TRUE(expected) << why;
  const Result signedResult =
      RunThumbnailer({"-s", "256", dir.Write("picture.bin", multiArtist), output});
  ASSERT_EQ(signedResult.status, 0) << signedResult.errors;
  const Image signedImage = ReadPng(output);
  ASSERT_EQ(signedImage.width, 256);
  EXPECT_EQ(signedImage.At(0, 0), expected->At(0, 0));
  EXPECT_NE(expected->At(0, 0), 0u);

  std::filesystem::remove(output);
  const std::string disk = dir.Write("disk.img", made::Bytes(1 << 20, 0));
  const Refused rows[] = {
      {dir.Write("short.mlt", made::Bytes(100, 0)),
       "not of a length its format has (100 bytes)"},
      {dir.Write("long.img", made::Bytes(13825, 0)),
       "not of a length its format has (13825 bytes)"},
      {dir.Write("cut.ch$", made::Bytes{'c', 'h', 'r', '$', 2, 2, 9, 0}),
       "a CHR$ picture of 8 bytes, not 43"},
      {dir.Write("bad.mg4", made::Bytes(15616, 0)),
       "no MultiArtist header (\"MGH\", version 1)"},
      {disk, "not of a length its format has (1048576 bytes)"},
  };
  ExpectRefused(rows, dir);
  const std::string log = dir.path() / "strace.log";
  RunThumbnailer({"-s", "128", disk, output},
                 {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-s", "0",
                  "-o", log, "-e", "trace=open,openat,read,pread64"});
  EXPECT_EQ(BytesReadFrom(disk, log), 0u);
  // A file of a gigascreen's length but for a byte is not read either.
  const std::string small = dir.Write("small.img", made::Bytes(13823, 0));
  RunThumbnailer({"-s", "128", small, output},
                 {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-s", "0",
                  "-o", log, "-e", "trace=open,openat,read,pread64"});
  EXPECT_EQ(BytesReadFrom(small, log), 0u);
}

}  // namespace
