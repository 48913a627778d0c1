// The real viewer in a real X server: its window, its pixels, its button.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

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
  // The icon is set once the window has been painted.
  CaptureWhen(X(), window,
              [&](const Picture&) { return IconSizes(X(), window) == sizes; });
  EXPECT_EQ(IconSizes(X(), window), sizes);
  ExpectPictureOf(bytes, X(), window);
  ExpectButtonFrame(CaptureWhen(X(), window, ButtonLabelShown));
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
    ExpectShowsPicture({dir.Write("picture.scr", bytes)}, bytes);
  }
}

TEST_F(EndToEnd, UsageLineWithoutArgument) {
  // The toolkit's own options are not the viewer's argument.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--sync", "--name", "other", "--class", "Other"}}) {
    Viewer viewer(*server, arguments);
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    ExpectTextLine(X(), window, kUsageText);
    CloseAndExpectStatusZero(viewer, window);
  }
}

TEST_F(EndToEnd, OnlyTheFirstArgumentAfterToolkitOptionsIsShown) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 6);
  ExpectShowsPicture({"--display", server->Name(), "--sync",
                      dir.Write("first.scr", bytes), dir.path() / "missing.scr", "third"},
                     bytes);
}

TEST_F(EndToEnd, ErrorLineForFilesThatCannotBeOpened) {
  ::chmod(dir.path().c_str(), 0755);
  const auto unreadable =
      dir.Write("unreadable.scr", formula::PseudoRandomBytes(6912, 1));
  ::chmod(unreadable.c_str(), 0);
  for (const std::string& path :
       {(dir.path() / "missing.scr").string(), dir.path().string(), std::string()}) {
    SCOPED_TRACE("path '" + path + "'");
    ExpectShowsCannotOpenLine({path});
  }
  // Root reads anything: the unreadable file is opened by an ordinary user.
  ExpectShowsCannotOpenLine({unreadable}, {.asNobody = true});
}

TEST_F(EndToEnd, EmptyFileDrawsNothing) {
  ExpectShowsNothing({dir.Write("empty.scr", std::vector<std::uint8_t>{})});
}

TEST_F(EndToEnd, ScreenFromAPipe) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 8);
  // As in `cat screen.scr | scrkiv /dev/stdin`: an anonymous pipe on standard
  // input, fed a piece at a time. Only the viewer holds its read end, and
  // only the writer its write end, so the viewer sees the end of the data.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  std::thread writer([&] { WriteInPieces(ends[1], bytes); });
  ExpectShowsPicture({"/dev/stdin"}, bytes, {.stdinFd = ends[0]});
  writer.join();
  ::close(ends[0]);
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
const RunOptions kReadError = {.environment = {"LC_ALL=C.UTF-8"}};

TEST_F(EndToEnd, ReadErrorReportShowsTheErrorAndItsCode) {
  Viewer viewer(*server, {"/proc/self/mem"}, kReadError);
  const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
  ASSERT_TRUE(report);
  EXPECT_FALSE(FindWindow(X(), viewer.Pid(), "ScrKIV"))
      << "not before the report is answered";
  const auto state = AtomNames(X(), *report, "_NET_WM_STATE");
  EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 0)
      << "the only window of the program is on the taskbar";
  CaptureWhen(X(), *report, [](const Picture& p) { return p.width > 0; });
  PressKeys(X(), *report, "Control_L+c");
  const std::string text = ClipboardText(X());
  EXPECT_NE(text.find("Input/output error."), std::string::npos) << text;
  EXPECT_NE(text.find("Error code 5 "), std::string::npos) << text;
  PressKeys(X(), *report, "Return");
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  CloseAndExpectStatusZero(viewer, window);
}

// OK, Enter, Escape and closing the report all let the window open, with
// nothing drawn; only Abort ends the program, with status 0.
TEST_F(EndToEnd, ReadErrorReportEndsTheProgramOnlyOnAbort) {
  for (const std::string answer : {"Return", "Escape", "close", "Alt_L+a"}) {
    SCOPED_TRACE(answer);
    Viewer viewer(*server, {"/proc/self/mem"}, kReadError);
    const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
    ASSERT_TRUE(report);
    if (answer == "close")
      RequestClose(X(), *report);
    else
      PressKeys(X(), *report, answer);
    if (answer == "Alt_L+a") {
      EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
      continue;
    }
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    ExpectNothingDrawn(X(), window);
    CloseAndExpectStatusZero(viewer, window);
  }
}

}  // namespace
