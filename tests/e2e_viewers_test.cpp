// Other people's image viewers read screens through our GdkPixbuf loader:
// Eye of GNOME, started on a .scr file, shows the exact picture at 100 %.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

// Where in the window the 256 x 192 picture of file stands exactly, if it does.
[[maybe_unused]] std::optional<std::pair<int, int>> FindPicture(
    const Picture& window, std::span<const std::uint8_t> file) {
  const check::PictureView expected = check::ScreenPicture(file);
  for (int top = 0; top + formula::kHeight <= window.height; ++top)
    for (int left = 0; left + formula::kWidth <= window.width; ++left) {
      // The corner first: most places fail there, before a whole comparison.
      if (window.At(left, top) != expected.pixel(0, 0)) continue;
      const check::PictureView there{
          formula::kWidth, formula::kHeight,
          [&](int x, int y) { return window.At(left + x, top + y); }};
      if (check::SamePicture(there, expected)) return std::pair{left, top};
    }
  return std::nullopt;
}

TEST_F(EndToEnd, EyeOfGnomeShowsAScreen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an instrumented loader cannot load into the uninstrumented viewer";
#else
  if (std::system("command -v eog >/dev/null") != 0) GTEST_SKIP() << "no eog";
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 71);
  const std::string screen = dir.Write("picture.scr", bytes);
  // Eye of GNOME's settings in a file of the test's own: no side panel, so
  // that the picture has the window to itself.
  const auto settings = dir.path() / "config/glib-2.0/settings";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "keyfile") << "[org/gnome/eog/ui]\nsidebar=false\n";
  Viewer eog(*server, {"--", "eog", screen},
             {.stderrPath = dir.path() / "eog.log",
              .environment = {"GDK_PIXBUF_MODULE_FILE=" SCRKIV_TEST_LOADERS,
                              "XDG_DATA_DIRS=" SCRKIV_TEST_DATA_DIR ":/usr/share",
                              "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                              "GSETTINGS_BACKEND=keyfile", "NO_AT_BRIDGE=1",
                              "HOME=" + dir.path().string()},
              .program = "dbus-run-session"});
  const auto window = WaitForWindow(X(), 0, "picture.scr");
  ASSERT_TRUE(window) << "Eye of GNOME opened no window for the screen";
  std::optional<std::pair<int, int>> found;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!found && std::chrono::steady_clock::now() < deadline)
    found = FindPicture(Capture(X(), *window), bytes);
  EXPECT_TRUE(found) << "the exact 256 x 192 picture is not in the window";
  RequestClose(X(), *window);
  eog.WaitForExit();
#endif
}

}  // namespace
