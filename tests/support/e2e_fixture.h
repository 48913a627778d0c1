// Shared by the end-to-end tests: a private X server for each test program,
// and checks of what the viewer's window shows.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <span>
#include <sstream>
#include <thread>

#include "support/expected_text.h"
#include "support/picture_check.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace e2e {

inline constexpr int kImageLeft = 8, kImageTop = 8;
inline constexpr int kButtonLeft = 56, kButtonTop = 208, kButtonWidth = 162,
                     kButtonHeight = 26;
inline constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
inline const std::string kUsageText = " Sintaxi: KivSCR <nomarxiu.scr> ";
inline const std::string kCannotOpenText = "  Arxiu no trobat o amb error.  ";

// The window's picture area, as much of the 256 x 192 of it as the window
// holds: a window too small for it is a picture of the wrong size.
inline check::PictureView PictureArea(const Picture& window) {
  return {std::clamp(window.width - kImageLeft, 0, formula::kWidth),
          std::clamp(window.height - kImageTop, 0, formula::kHeight),
          [&window](int x, int y) { return window.At(kImageLeft + x, kImageTop + y); }};
}

// Captures the window until its picture area is expected, for a few seconds
// at most, and fails with what differs.
inline void ExpectPicture(::Display* x, Window window,
                          const check::PictureView& expected) {
  const Picture shown = CaptureWhen(x, window, [&](const Picture& p) {
    return static_cast<bool>(check::SamePicture(PictureArea(p), expected));
  });
  EXPECT_TRUE(check::SamePicture(PictureArea(shown), expected));
}

// The picture area shows the picture of the file by the placement rule,
// black where the file has no byte (the raster starts black).
inline void ExpectPictureOf(std::span<const std::uint8_t> file, ::Display* x,
                            Window window) {
  ExpectPicture(x, window, check::ScreenPicture(file, kBlack));
}

// A message line exactly as it must look: Text at (25, 70), black on white,
// black around it.
inline void ExpectTextLine(::Display* x, Window window, const std::string& text) {
  const Picture line = ExpectedTextPicture(text);
  ExpectPicture(x, window, {line.width, line.height, [&line](int px, int py) {
                              return line.At(px, py);
                            }});
}

// The colour of the window's own background, from the margin left of the picture.
inline std::uint32_t Background(const Picture& window) { return window.At(2, kImageTop); }

// Where nothing is drawn, the image control shows the window's background.
inline void ExpectNothingDrawn(::Display* x, Window window) {
  const auto plain = [](const Picture& p) {
    const std::uint32_t background = Background(p);
    return check::PictureView{formula::kWidth, formula::kHeight,
                              [background](int, int) { return background; }};
  };
  const Picture settled = CaptureWhen(x, window, [&](const Picture& p) {
    return static_cast<bool>(check::SamePicture(PictureArea(p), plain(p)));
  });
  EXPECT_NE(Background(settled), kBlack) << "an empty picture is not a black raster";
  EXPECT_TRUE(check::SamePicture(PictureArea(settled), plain(settled)));
}

// Some dark pixel of the text "Eixir" inside the button's 162 x 26 rectangle:
// once it shows, the window has been painted.
inline bool ButtonLabelShown(const Picture& window) {
  if (window.width < kButtonLeft + kButtonWidth ||
      window.height < kButtonTop + kButtonHeight)
    return false;
  for (int y = kButtonTop; y < kButtonTop + kButtonHeight; ++y)
    for (int x = kButtonLeft; x < kButtonLeft + kButtonWidth; ++x)
      if (window.At(x, y) < 0x404040 && (window.At(x, y) & 0xFF) < 0x40) return true;
  return false;
}

// The button's frame lies on its stored rectangle, (56, 208) and 162 x 26:
// each of its four edges is drawn (on the rectangle's edge or, as some themes
// do, one pixel in), and below the picture the window shows nothing else.
inline void ExpectButtonFrame(const Picture& window) {
  const std::uint32_t background = Background(window);
  int strays = 0, strayX = 0, strayY = 0;
  bool left = false, right = false, top = false, bottom = false;
  const int buttonRight = kButtonLeft + kButtonWidth - 1;
  const int buttonBottom = kButtonTop + kButtonHeight - 1;
  for (int y = kImageTop + formula::kHeight; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      if (window.At(x, y) == background) continue;
      const bool inside =
          x >= kButtonLeft && x <= buttonRight && y >= kButtonTop && y <= buttonBottom;
      if (!inside && strays++ == 0) strayX = x, strayY = y;
      if (!inside) continue;
      left |= x <= kButtonLeft + 1, right |= x >= buttonRight - 1;
      top |= y <= kButtonTop + 1, bottom |= y >= buttonBottom - 1;
    }
  EXPECT_EQ(strays, 0) << "drawn outside the button, first at (" << strayX << ", "
                       << strayY << ")";
  EXPECT_TRUE(left && right && top && bottom)
      << "edges drawn: left " << left << ", right " << right << ", top " << top
      << ", bottom " << bottom;
}

// Writes bytes to a pipe 500 at a time with pauses between, as a slow
// producer does, then closes it. Meant for a thread of its own: it blocks
// SIGPIPE there, so that a reader that goes early ends the writing instead of
// the whole test process.
inline void WriteInPieces(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  for (std::size_t at = 0; at < bytes.size(); at += 500) {
    const auto piece = std::min<std::size_t>(500, bytes.size() - at);
    if (::write(fd, bytes.data() + at, piece) != static_cast<ssize_t>(piece)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
}
// The same through a FIFO's name (opening it waits for the reader).
inline void WriteInPieces(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) WriteInPieces(fd, bytes);
}

class EndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new XServer(1280, 1024); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  ::Display* X() const { return server->Connection(); }

  Window MainWindow(const Viewer& viewer) {
    const auto window = WaitForWindow(X(), viewer.Pid(), "ScrKIV", viewer.Patience());
    if (!window) ADD_FAILURE() << "no window";
    return window.value_or(0);
  }

  void CloseAndExpectStatusZero(Viewer& viewer, Window window) {
    RequestClose(X(), window);
    EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
  }

  // Runs the viewer with arguments, checks what its window shows, then closes
  // it and expects status 0.
  void ExpectShows(const std::vector<std::string>& arguments,
                   const std::function<void(Window)>& check,
                   const RunOptions& options = {}) {
    Viewer viewer(*server, arguments, options);
    const Window window = MainWindow(viewer);
    ASSERT_NE(window, 0u);
    check(window);
    CloseAndExpectStatusZero(viewer, window);
  }
  void ExpectShowsPicture(const std::vector<std::string>& arguments,
                          std::span<const std::uint8_t> file,
                          const RunOptions& options = {}) {
    const auto screen = file.first(std::min(file.size(), formula::kScreenBytes));
    ExpectShows(
        arguments, [&](Window w) { ExpectPictureOf(screen, X(), w); }, options);
  }
  void ExpectShowsCannotOpenLine(const std::vector<std::string>& arguments,
                                 const RunOptions& options = {}) {
    ExpectShows(
        arguments, [&](Window w) { ExpectTextLine(X(), w, kCannotOpenText); }, options);
  }
  void ExpectShowsNothing(const std::vector<std::string>& arguments) {
    ExpectShows(arguments, [&](Window w) { ExpectNothingDrawn(X(), w); });
  }

  static inline XServer* server = nullptr;
  TempDir dir;
};

}  // namespace e2e
