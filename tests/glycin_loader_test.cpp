// The glycin loader through the real glycin (Debian 13's libglycin and its
// sandbox, as Loupe uses them): every screen layout and every art format
// gives its exact picture at its own size, read back through glycin's own
// API (glycin_read.py), and bad files give glycin's loading error with our
// reason, never a loader that died. This pins glycin's loader protocol: a
// glycin that changes it fails here. Where glycin is not installed (Debian
// 12 has none) the test says so and is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures.h"
#include "support/art_files.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;)
    if (c == '\n')
      lines.push_back(std::move(line)), line.clear();
    else
      line += static_cast<char>(c);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return lines;
}

bool GlycinInstalled() {
  return std::system(
             "/usr/bin/python3 -c \"import gi; gi.require_version('Gly', '1')\" "
             "2>/dev/null") == 0;
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> bytes;
  screen_picture::TPicture expected;
};

// What glycin gave for each file: "WIDTHxHEIGHT" with the picture in
// Out/NAME.rgb, or "error: ...". glycin finds our loader through a
// configuration of its own that names the built one, and types the files
// with the test's MIME database.
std::vector<std::string> ReadThroughGlycin(const TempDir& Dir,
                                           const std::vector<std::string>& Files) {
  const fs::path configuration =
      Dir.path() / "glycin" / "glycin-loaders" / "1+" / "conf.d";
  fs::create_directories(configuration);
  EXPECT_EQ(std::system((Quoted(SCRKIV_GLYCIN_LOADER) + " --configuration " +
                         Quoted(SCRKIV_GLYCIN_LOADER) + " > " +
                         Quoted(configuration / "scrkiv.conf"))
                            .c_str()),
            0);
  std::string command = "GLYCIN_DATA_DIR=" + Quoted(Dir.path() / "glycin") +
                        " XDG_DATA_DIRS=" + Quoted(SCRKIV_TEST_DATA_DIR) +
                        " /usr/bin/python3 " + Quoted(SCRKIV_GLYCIN_READ) + " " +
                        Quoted(Dir.path());
  for (const std::string& file : Files) command += " " + Quoted(file);
  return Lines(command + " 2>&1");
}

check::PictureView ViewOf(const screen_picture::TPicture& Picture) {
  return {Picture.Width, Picture.Height,
          [&Picture](int x, int y) { return Picture.At(x, y); }};
}

check::PictureView RgbFile(const std::string& Path, int Width, int Height) {
  std::ifstream in(Path, std::ios::binary);
  auto rgb = std::make_shared<std::vector<std::uint8_t>>(
      std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (rgb->size() !=
      3u * static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height))
    return {};
  return {Width, Height, [rgb, Width](int x, int y) {
            const std::uint8_t* p =
                rgb->data() + 3 * static_cast<std::size_t>(y * Width + x);
            return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
          }};
}

// glycin 1.2 types a file by its first bytes before its name, and takes the
// name only where GIO is unsure: a file whose first 128 bytes hold no
// control character, GIO's rule for text, is text/plain, for which no
// loader is configured. A headerless picture can look so (one of
// ZX-Art's examples does), and glycin then opens it with no loader.
bool LooksLikeText(std::span<const std::uint8_t> Bytes) {
  const auto head = Bytes.first(std::min<std::size_t>(Bytes.size(), 128));
  return std::none_of(head.begin(), head.end(), [](std::uint8_t c) {
    return (c < 0x20 || c == 0x7F) && !(c >= '\t' && c <= '\r') && c != ' ' && c != '\b';
  });
}

class Glycin : public testing::Test {
 protected:
  void SetUp() override {
#ifdef SCRKIV_SANITIZED
    GTEST_SKIP()
        << "a sanitized loader cannot run in glycin's sandbox, which has no /proc";
#endif
    if (!GlycinInstalled())
      GTEST_SKIP() << "glycin is not installed (Debian 12 has none)";
  }
};

// Every screen layout, one behind a +3DOS header, and every art format
// (made files and ZX-Art's examples) at its own size, exactly.
TEST_F(Glycin, ShowsEveryFormatExactly) {
  std::vector<Case> cases;
  for (std::size_t length : {6144u, 6912u, 6976u, 12288u, 12289u, 12352u, 12353u}) {
    const auto bytes = formula::PseudoRandomBytes(length, 95);
    cases.push_back({"screen-" + std::to_string(length) + ".scr", bytes,
                     screen_picture::Decode(bytes)});
  }
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 96);
  cases.push_back({"plus3.scr", plus3dos::Headed(code), screen_picture::Decode(code)});
  for (const art::File& file : art::WithZxArtsExamples(
           SCRKIV_SHARED_DIR "/corpus/zxart",
           [](const std::string& name) { return !name.ends_with(".img"); })) {
    std::string why;
    auto picture =
        pictures::PictureOf(file.format, file.bytes, pictures::OurPalette(), why);
    ASSERT_TRUE(picture) << file.name << ": " << why;
    cases.push_back({"art-" + file.name, file.bytes, *picture});
  }
  TempDir dir;
  std::vector<std::string> files;
  for (const Case& c : cases) files.push_back(dir.Write(c.name, c.bytes));
  const auto answers = ReadThroughGlycin(dir, files);
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (LooksLikeText(cases[i].bytes)) {
      EXPECT_NE(answers[i].find("Unknown image format: text/plain"), std::string::npos)
          << answers[i];
      continue;
    }
    const auto& expected = cases[i].expected;
    ASSERT_EQ(answers[i],
              std::to_string(expected.Width) + "x" + std::to_string(expected.Height));
    EXPECT_TRUE(
        check::SamePicture(RgbFile((dir.path() / (cases[i].name + ".rgb")).string(),
                                   expected.Width, expected.Height),
                           ViewOf(expected)));
  }
}

// A cut screen, a length no screen has, a file far longer than any, and a
// cut art file: glycin's loading error, with our reason; the loader reads
// no more than the longest file of the type and one byte.
TEST_F(Glycin, BadFilesGiveGlycinsLoadingError) {
  TempDir dir;
  std::vector<std::string> files = {
      dir.Write("cut.scr", formula::PseudoRandomBytes(6000, 97)),
      dir.Write("odd-length.scr", formula::PseudoRandomBytes(7000, 98)),
      dir.Write("cut.mg2", std::vector<std::uint8_t>{'M', 'G', 'H', 1, 2, 0, 0}),
      dir.Write("cut.mc", formula::PseudoRandomBytes(100, 99)),
  };
  const std::string huge = (dir.path() / "huge.scr").string();
  fs::resize_file(dir.Write("huge.scr", {}),
                  std::uintmax_t{256} << 20);  // 256 MiB of zeros
  files.push_back(huge);
  const auto answers = ReadThroughGlycin(dir, files);
  ASSERT_EQ(answers.size(), files.size());
  const char* const reasons[] = {"Not a ZX Spectrum screen file: 6000 bytes",
                                 "Not a ZX Spectrum screen file: 7000 bytes",
                                 "Not a ZX Spectrum MultiArtist picture",
                                 "Not a ZX Spectrum multicolour picture",
                                 "Not a ZX Spectrum screen file: more than 12481 bytes"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_NE(answers[i].find("org.gnome.glycin.Error.LoadingError: " +
                              std::string(reasons[i])),
              std::string::npos)
        << answers[i];
    EXPECT_EQ(answers[i].find("refused system call"), std::string::npos) << answers[i];
  }
}

}  // namespace
