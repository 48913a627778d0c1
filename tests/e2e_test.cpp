// The real viewer in a real X server: its window, its pixels, its button.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "support/screen_formula.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using namespace e2e;

constexpr int kImageLeft = 8, kImageTop = 8;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

class EndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new XServer(1280, 1024); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  ::Display* X() const { return server->Connection(); }

  Window MainWindow(const Viewer& viewer) {
    const auto window = WaitForWindow(X(), viewer.Pid(), "ScrKIV");
    if (!window) ADD_FAILURE() << "no window";
    return window.value_or(0);
  }

  void CloseAndExpectStatusZero(Viewer& viewer, Window window) {
    RequestClose(X(), window);
    EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
  }

  static XServer* server;
  TempDir dir;
};

XServer* EndToEnd::server = nullptr;

// The picture a file gives by the placement rule, black where the file has no
// byte (the raster starts black), at (8, 8) of the client area.
bool ShowsPictureOf(std::span<const std::uint8_t> file, const Picture& window,
                    int* mismatches = nullptr) {
  int wrong = 0;
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x)
      if (window.At(kImageLeft + x, kImageTop + y) !=
          formula::PixelRGB(file, x, y).value_or(kBlack))
        ++wrong;
  if (mismatches) *mismatches = wrong;
  return wrong == 0;
}

void ExpectPictureOf(std::span<const std::uint8_t> file, ::Display* x, Window window) {
  const Picture shown =
      CaptureWhen(x, window, [&](const Picture& p) { return ShowsPictureOf(file, p); });
  int mismatches = 0;
  EXPECT_TRUE(ShowsPictureOf(file, shown, &mismatches)) << mismatches << " pixels differ";
}

// A line of text as the image control draws it: black on an opaque white band
// whose top-left corner is at (25, 70) of the picture; the rest stays black.
void ExpectTextLineAt25x70(::Display* x, Window window) {
  const Picture shown = CaptureWhen(x, window, [](const Picture& p) {
    return p.At(kImageLeft + 25, kImageTop + 70) == kWhite;
  });
  int left = formula::kWidth, top = formula::kHeight, right = -1, bottom = -1;
  bool textIsGrey = true, hasInk = false;
  for (int y = 0; y < formula::kHeight; ++y)
    for (int px = 0; px < formula::kWidth; ++px) {
      const std::uint32_t rgb = shown.At(kImageLeft + px, kImageTop + y);
      if (rgb == kBlack) continue;
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, y), bottom = std::max(bottom, y);
      textIsGrey &= (rgb >> 16) == (rgb & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF);
    }
  ASSERT_EQ(left, 25);
  ASSERT_EQ(top, 70);
  EXPECT_GT(right - left, 100) << "a 32-character line";
  EXPECT_GE(bottom - top, 8);
  EXPECT_LE(bottom - top, 40);
  for (int y = top; y <= bottom; ++y)
    for (int px = left; px <= right; ++px)
      hasInk |= shown.At(kImageLeft + px, kImageTop + y) == kBlack;
  EXPECT_TRUE(hasInk) << "black text inside the band";
  EXPECT_TRUE(textIsGrey) << "black on white only";
  for (auto [px, y] :
       {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
    EXPECT_EQ(shown.At(kImageLeft + px, kImageTop + y), kWhite)
        << "band corner " << px << ", " << y;
}

// Some dark pixel of the text "Eixir" inside the button's 162 x 26 rectangle.
bool ButtonLabelShown(const Picture& window) {
  for (int y = 208; y < 208 + 26; ++y)
    for (int x = 56; x < 56 + 162; ++x)
      if (window.At(x, y) < 0x404040 && (window.At(x, y) & 0xFF) < 0x40) return true;
  return false;
}

TEST_F(EndToEnd, WindowHasItsLayoutCaptionAndIcon) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 1);
  Viewer viewer(*server, {dir.Write("a.scr", bytes)});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  const Geometry geometry = GeometryOf(X(), window);
  EXPECT_EQ(geometry.width, 273);
  EXPECT_EQ(geometry.height, 240);
  // The stored position (1025, 375) would hang off a 1280-pixel screen.
  EXPECT_EQ(geometry.x, 1280 - 273);
  EXPECT_EQ(geometry.y, 375);
  EXPECT_EQ(Title(X(), window), "ScrKIV");
  const std::vector<std::pair<int, int>> sizes = {{256, 256}, {128, 128}, {64, 64},
                                                  {48, 48},   {32, 32},   {16, 16}};
  EXPECT_EQ(IconSizes(X(), window), sizes);
  ExpectPictureOf(bytes, X(), window);
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, StoredPositionIsKeptWhereTheWindowFits) {
  XServer wide(1600, 1200);
  Viewer viewer(wide, {});
  const auto window = WaitForWindow(wide.Connection(), viewer.Pid(), "ScrKIV");
  ASSERT_TRUE(window);
  const Geometry geometry = GeometryOf(wide.Connection(), *window);
  EXPECT_EQ(geometry.x, 1025);
  EXPECT_EQ(geometry.y, 375);
  RequestClose(wide.Connection(), *window);
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

TEST_F(EndToEnd, PicturesArePixelExact) {
  std::vector<std::uint8_t> everyAttribute =
      formula::PseudoRandomBytes(formula::kScreenBytes, 9);
  for (std::size_t k = 0; k < 768; ++k)
    everyAttribute[formula::kBitmapBytes + k] = static_cast<std::uint8_t>(k);
  const std::vector<std::vector<std::uint8_t>> files = {
      formula::PseudoRandomBytes(formula::kScreenBytes, 2), everyAttribute,
      formula::PseudoRandomBytes(100, 3), formula::PseudoRandomBytes(7000, 4)};
  for (const auto& bytes : files) {
    SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
    Viewer viewer(*server, {dir.Write("picture.scr", bytes)});
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    ExpectPictureOf(std::span(bytes).first(std::min(bytes.size(), formula::kScreenBytes)),
                    X(), window);
    CloseAndExpectStatusZero(viewer, window);
  }
}

TEST_F(EndToEnd, UsageLineWithoutArgument) {
  // The toolkit's own options are not the viewer's argument.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--sync", "--name", "other", "--class", "Other"}}) {
    Viewer viewer(*server, arguments);
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    ExpectTextLineAt25x70(X(), window);
    CloseAndExpectStatusZero(viewer, window);
  }
}

TEST_F(EndToEnd, OnlyTheFirstArgumentAfterToolkitOptionsIsShown) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 6);
  Viewer viewer(*server,
                {"--display", server->Name(), "--sync", dir.Write("first.scr", bytes),
                 dir.path() / "missing.scr", "third"});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ExpectPictureOf(bytes, X(), window);
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, ErrorLineForFilesThatCannotBeOpened) {
  ::chmod(dir.path().c_str(), 0755);
  const auto unreadable =
      dir.Write("unreadable.scr", formula::PseudoRandomBytes(6912, 1));
  ::chmod(unreadable.c_str(), 0);
  struct Case {
    std::string path;
    bool asNobody;
  };
  for (const Case& c : {Case{dir.path() / "missing.scr", false}, Case{dir.path(), false},
                        Case{"", false}, Case{unreadable, true}}) {
    SCOPED_TRACE("path '" + c.path + "'");
    Viewer viewer(*server, {c.path}, {.asNobody = c.asNobody, .stdinPath = {}});
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    ExpectTextLineAt25x70(X(), window);
    CloseAndExpectStatusZero(viewer, window);
  }
}

TEST_F(EndToEnd, EmptyFileDrawsNothing) {
  Viewer viewer(*server, {dir.Write("empty.scr", std::vector<std::uint8_t>{})});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  // The picture is decoded before the window is first shown, so once the
  // button's label is on the screen the picture area is final.
  const Picture shown = CaptureWhen(X(), window, ButtonLabelShown);
  const std::uint32_t background = shown.At(kImageLeft, kImageTop);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x)
      ASSERT_EQ(shown.At(kImageLeft + x, kImageTop + y), background) << x << ", " << y;
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, ScreenFromAPipe) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 8);
  const std::string fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // As in `cat screen.scr | scrkiv /dev/stdin`, a piece at a time.
  std::thread writer([&] {
    std::ofstream out(fifo, std::ios::binary);
    for (std::size_t at = 0; at < bytes.size(); at += 500) {
      out.write(
          reinterpret_cast<const char*>(bytes.data() + at),
          static_cast<std::streamsize>(std::min<std::size_t>(500, bytes.size() - at)));
      out.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  Viewer viewer(*server, {"/dev/stdin"}, {.asNobody = false, .stdinPath = fifo});
  writer.join();
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ExpectPictureOf(bytes, X(), window);
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, EixirEndsWithStatusZero) {
  Viewer viewer(*server, {});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ClickAt(X(), window, 56 + 81, 208 + 13);
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

TEST_F(EndToEnd, EixirHoldsTheKeyboardFocus) {
  Viewer viewer(*server, {});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  PressKeys(X(), window, "space");
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

// Reading /proc/self/mem at offset 0 fails with EIO after the file opened.
TEST_F(EndToEnd, ReadErrorReportOkOpensTheWindow) {
  Viewer viewer(*server, {"/proc/self/mem"});
  const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
  ASSERT_TRUE(report);
  EXPECT_FALSE(FindWindow(X(), viewer.Pid(), "ScrKIV"))
      << "not before the report is answered";
  PressKeys(X(), *report, "Return");
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, ReadErrorReportAbortEndsWithStatusZero) {
  Viewer viewer(*server, {"/proc/self/mem"});
  const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
  ASSERT_TRUE(report);
  PressKeys(X(), *report, "Alt_L+a");
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

}  // namespace
