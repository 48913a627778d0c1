// Shared by the end-to-end tests: a private X server for each test program,
// and checks of what the viewer's window shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <thread>

#include "support/screen_formula.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace e2e {

inline constexpr int kImageLeft = 8, kImageTop = 8;
inline constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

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

  // Runs the viewer with arguments and checks what its window shows, then
  // closes it and expects status 0.
  void ExpectShowsPicture(const std::vector<std::string>& arguments,
                          std::span<const std::uint8_t> file,
                          const RunOptions& options = {});
  void ExpectShowsCannotOpenLine(const std::vector<std::string>& arguments,
                                 const RunOptions& options = {});
  void ExpectShowsNothing(const std::vector<std::string>& arguments);

  static inline XServer* server = nullptr;
  TempDir dir;
};

// The picture a file gives by the placement rule, black where the file has no
// byte (the raster starts black), at (8, 8) of the client area.
inline bool ShowsPictureOf(std::span<const std::uint8_t> file, const Picture& window,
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

inline void ExpectPictureOf(std::span<const std::uint8_t> file, ::Display* x,
                            Window window) {
  const Picture shown =
      CaptureWhen(x, window, [&](const Picture& p) { return ShowsPictureOf(file, p); });
  int mismatches = 0;
  EXPECT_TRUE(ShowsPictureOf(file, shown, &mismatches)) << mismatches << " pixels differ";
}

// A line of text as the image control draws it: black on an opaque white band
// whose top-left corner is at (25, 70) of the picture; the rest stays black.
inline void ExpectTextLineAt25x70(::Display* x, Window window) {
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
inline bool ButtonLabelShown(const Picture& window) {
  for (int y = 208; y < 208 + 26; ++y)
    for (int x = 56; x < 56 + 162; ++x)
      if (window.At(x, y) < 0x404040 && (window.At(x, y) & 0xFF) < 0x40) return true;
  return false;
}

// Writes bytes to a pipe or FIFO 500 at a time with pauses between, as a
// slow producer does.
inline void WriteInPieces(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t at = 0; at < bytes.size(); at += 500) {
    const auto piece = std::min<std::size_t>(500, bytes.size() - at);
    out.write(reinterpret_cast<const char*>(bytes.data() + at),
              static_cast<std::streamsize>(piece));
    out.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

inline void EndToEnd::ExpectShowsPicture(const std::vector<std::string>& arguments,
                                         std::span<const std::uint8_t> file,
                                         const RunOptions& options) {
  Viewer viewer(*server, arguments, options);
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ExpectPictureOf(file.first(std::min(file.size(), formula::kScreenBytes)), X(), window);
  CloseAndExpectStatusZero(viewer, window);
}

inline void EndToEnd::ExpectShowsCannotOpenLine(const std::vector<std::string>& arguments,
                                                const RunOptions& options) {
  Viewer viewer(*server, arguments, options);
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ExpectTextLineAt25x70(X(), window);
  CloseAndExpectStatusZero(viewer, window);
}

// The picture is decoded before the window is first shown, so once the
// button's label is on the screen the picture area is final: here one colour
// all over, with no text band.
inline void EndToEnd::ExpectShowsNothing(const std::vector<std::string>& arguments) {
  Viewer viewer(*server, arguments);
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  const Picture shown = CaptureWhen(X(), window, ButtonLabelShown);
  const std::uint32_t background = shown.At(kImageLeft, kImageTop);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x)
      ASSERT_EQ(shown.At(kImageLeft + x, kImageTop + y), background) << x << ", " << y;
  CloseAndExpectStatusZero(viewer, window);
}

}  // namespace e2e
