// Other people's image viewers read screens through our GdkPixbuf loader and
// our Qt plugin: each, started on a .scr file, shows the exact picture.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/art_files.h"
#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

// Where in the window the expected picture stands exactly, if it does.
std::optional<std::pair<int, int>> FindPicture(const Picture& window,
                                               const check::PictureView& expected) {
  for (int top = 0; top + expected.height <= window.height; ++top)
    for (int left = 0; left + expected.width <= window.width; ++left) {
      // The corner first: most places fail there, before a whole comparison.
      if (window.At(left, top) != expected.pixel(0, 0)) continue;
      const check::PictureView there{expected.width, expected.height, [&](int x, int y) {
                                       return window.At(left + x, top + y);
                                     }};
      if (check::SamePicture(there, expected)) return std::pair{left, top};
    }
  return std::nullopt;
}

// The folder of our Qt plugins built for the Qt the program links, or
// nothing for a program without Qt: a plugin loads only into its own Qt.
std::string QtPluginsFor(const std::string& command) {
  const std::string query = "ldd \"$(command -v " + command +
                            ")\" 2>/dev/null | grep -oE 'libQt[56]Core' | head -n1";
  FILE* pipe = ::popen(query.c_str(), "r");
  char buffer[64] = {};
  const bool got = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  ::pclose(pipe);
  if (!got) return "";
  return std::string(buffer).starts_with("libQt6") ? SCRKIV_TEST_QT6_PLUGINS
                                                   : SCRKIV_TEST_QT5_PLUGINS;
}

// An image viewer as a user starts it on a screen, in a private D-Bus
// session, with the staged MIME type, GdkPixbuf loader and Qt plugins.
struct ImageViewer {
  std::string command;  // on the PATH
  // Its window's title begins with this, for picture.scr; WxH stands for
  // the picture's size. Empty: the file's path.
  std::string title;
};

// Screens to show: a plain one, one with a ULAplus palette, and a Timex
// hi-res one (512 x 384).
const std::size_t kPlain = 6912, kUlaPlus = 6976, kHiRes = 12289;

// Starts the viewer on a file of that name and bytes and expects the exact
// picture somewhere in its window.
void ExpectViewerShows(const XServer& server, const TempDir& dir,
                       const ImageViewer& viewer, const std::string& name,
                       std::span<const std::uint8_t> bytes,
                       const check::PictureView& expected) {
  SCOPED_TRACE(testing::Message()
               << viewer.command << ", " << name << ", " << bytes.size() << " bytes");
  const std::string screen = dir.Write(name, bytes);
  // The viewers' settings in files of the test's own: no side panel in Eye
  // of GNOME, so that the picture has the window to itself.
  const auto settings = dir.path() / "config/glib-2.0/settings";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "keyfile") << "[org/gnome/eog/ui]\nsidebar=false\n";
  Viewer running(server, {"--", viewer.command, screen},
                 {.stderrPath = dir.path() / "viewer.log",
                  .environment = {"GDK_PIXBUF_MODULE_FILE=" SCRKIV_TEST_LOADERS,
                                  "QT_PLUGIN_PATH=" + QtPluginsFor(viewer.command),
                                  "XDG_DATA_DIRS=" SCRKIV_TEST_DATA_DIR ":/usr/share",
                                  "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                                  "XDG_CACHE_HOME=" + (dir.path() / "cache").string(),
                                  "GSETTINGS_BACKEND=keyfile", "NO_AT_BRIDGE=1",
                                  "HOME=" + dir.path().string()},
                  .program = "dbus-run-session"});
  std::string title = viewer.title.empty() ? screen : viewer.title;
  if (const auto size = title.find("WxH"); size != std::string::npos)
    title.replace(size, 3,
                  std::to_string(expected.width) + "x" + std::to_string(expected.height));
  const auto window = WaitForWindow(server.Connection(), 0, title);
  ASSERT_TRUE(window) << viewer.command << " opened no window for the screen";
  std::optional<std::pair<int, int>> found;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!found && std::chrono::steady_clock::now() < deadline)
    found = FindPicture(Capture(server.Connection(), *window), expected);
  EXPECT_TRUE(found) << "the exact " << expected.width << " x " << expected.height
                     << " picture is not in " << viewer.command << "'s window";
  RequestClose(server.Connection(), *window);
  running.WaitForExit();
}

bool Installed(const ImageViewer& viewer) {
  return std::system(("command -v " + viewer.command + " >/dev/null").c_str()) == 0;
}

// A screen file of that length, and the exact picture of its layout.
void ExpectViewerShowsAScreen(const XServer& server, const TempDir& dir,
                              const ImageViewer& viewer, std::size_t length = kPlain) {
  if (!Installed(viewer)) GTEST_SKIP() << "no " << viewer.command;
  const auto bytes = formula::PseudoRandomBytes(length, 71);
  ExpectViewerShows(server, dir, viewer, "picture.scr", bytes,
                    check::LayoutPicture(bytes));
}

// Made files of the art formats named (art::OneOfEach), each the picture
// of its format in our colours.
void ExpectViewerShowsArt(const XServer& server, const TempDir& dir,
                          const ImageViewer& viewer,
                          std::initializer_list<std::string_view> names) {
  if (!Installed(viewer)) GTEST_SKIP() << "no " << viewer.command;
  for (const art::File& file : art::OneOfEach()) {
    if (std::find(names.begin(), names.end(), file.name) == names.end()) continue;
    std::string why;
    const auto picture =
        pictures::PictureOf(*file.format, file.bytes, pictures::OurPalette(), why);
    ASSERT_TRUE(picture) << why;
    const check::PictureView expected{picture->Width, picture->Height,
                                      [&](int x, int y) { return picture->At(x, y); }};
    ImageViewer named = viewer;
    if (const auto at = named.title.find("picture.scr"); at != std::string::npos)
      named.title.replace(at, 11, file.name);
    ExpectViewerShows(server, dir, named, file.name, file.bytes, expected);
  }
}

// What libfm (PCManFM) makes of a picture that GdkPixbuf reads, for its
// thumbnails of 128, which it keeps in memory: the picture scaled by
// GdkPixbuf, bilinearly, to 128 on its longer side and 128 times the ratio
// on the other, truncated (every picture here is larger than 128).
Picture LibFmThumbnail(const check::PictureView& picture) {
  GdkPixbuf* full =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height);
  guchar* pixels = gdk_pixbuf_get_pixels(full);
  const int stride = gdk_pixbuf_get_rowstride(full);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t rgb = picture.pixel(x, y);
      guchar* pixel = pixels + y * stride + x * 3;
      pixel[0] = static_cast<guchar>(rgb >> 16);
      pixel[1] = static_cast<guchar>(rgb >> 8);
      pixel[2] = static_cast<guchar>(rgb);
    }
  const bool wide = picture.width >= picture.height;
  const int longer = 128;
  const int shorter = static_cast<int>(
      longer * (wide ? static_cast<double>(picture.height) / picture.width
                     : static_cast<double>(picture.width) / picture.height));
  GdkPixbuf* small = gdk_pixbuf_scale_simple(
      full, wide ? longer : shorter, wide ? shorter : longer, GDK_INTERP_BILINEAR);
  Picture thumbnail{gdk_pixbuf_get_width(small), gdk_pixbuf_get_height(small), {}};
  const guchar* scaled = gdk_pixbuf_get_pixels(small);
  const int scaledStride = gdk_pixbuf_get_rowstride(small);
  for (int y = 0; y < thumbnail.height; ++y)
    for (int x = 0; x < thumbnail.width; ++x) {
      const guchar* pixel =
          scaled + y * scaledStride + x * gdk_pixbuf_get_n_channels(small);
      thumbnail.rgb.push_back(std::uint32_t{pixel[0]} << 16 |
                              std::uint32_t{pixel[1]} << 8 | pixel[2]);
    }
  g_object_unref(small);
  g_object_unref(full);
  return thumbnail;
}

// Our modules are built with the sanitizers there; the viewers are not, and
// cannot load them.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZERS() \
  GTEST_SKIP() << "an instrumented module cannot load into an uninstrumented viewer"
#else
#define SKIP_UNDER_SANITIZERS()
#endif

// Eye of GNOME, through the GdkPixbuf loader, at 100 %: a plain screen, one
// with a ULAplus palette, a hi-res one; its title is the file's name.
TEST_F(EndToEnd, EyeOfGnomeShowsEveryLayout) {
  SKIP_UNDER_SANITIZERS();
  for (std::size_t length : {kPlain, kUlaPlus, kHiRes})
    ExpectViewerShowsAScreen(*server, dir, {"eog", "picture.scr"}, length);
}

// Gwenview (KDE), through the plugin for its Qt, at 100 %: a plain screen,
// one with a ULAplus palette, a hi-res one.
TEST_F(EndToEnd, GwenviewShowsEveryLayout) {
  SKIP_UNDER_SANITIZERS();
  for (std::size_t length : {kPlain, kUlaPlus, kHiRes})
    ExpectViewerShowsAScreen(*server, dir, {"gwenview", "picture.scr - WxH - 100%"},
                             length);
}

// LXImage-Qt (LXQt), which reads the file's bytes without its name.
TEST_F(EndToEnd, LxImageQtShowsEveryLayout) {
  SKIP_UNDER_SANITIZERS();
  for (std::size_t length : {kPlain, kUlaPlus, kHiRes})
    ExpectViewerShowsAScreen(*server, dir, {"lximage-qt", ""}, length);
}

// The art scene's formats: Eye of GNOME through their GdkPixbuf loaders,
// by the file's type (a gigascreen, MultiArtist, a border screen of 384 x
// 304, a CHR$ and a Next picture); Gwenview and LXImage-Qt through the Qt
// plugin, for the formats it offers by type and reads without a name
// (MultiArtist, .bsp, CHR$).
TEST_F(EndToEnd, EyeOfGnomeShowsTheArtFormats) {
  SKIP_UNDER_SANITIZERS();
  ExpectViewerShowsArt(*server, dir, {"eog", "picture.scr"},
                       {"picture.gsc", "picture.mg2", "picture.bsc", "picture.ch$",
                        "picture.nxi", "picture.mlt"});
}

TEST_F(EndToEnd, GwenviewShowsTheSignedArtFormats) {
  SKIP_UNDER_SANITIZERS();
  ExpectViewerShowsArt(*server, dir, {"gwenview", "picture.scr - WxH - 100%"},
                       {"picture.mg2", "picture.bsp", "picture.ch$"});
}

TEST_F(EndToEnd, LxImageQtShowsTheSignedArtFormats) {
  SKIP_UNDER_SANITIZERS();
  ExpectViewerShowsArt(*server, dir, {"lximage-qt", ""},
                       {"picture.mg2", "picture.bsp", "picture.ch$"});
}

// PCManFM (LXDE), on a folder of one file of each art format and three
// screens, in its thumbnail view: it reads each through our GdkPixbuf
// loaders and shows libfm's thumbnail of the picture, which it keeps in
// memory only, so it is looked for in the window.
TEST_F(EndToEnd, PcManFmShowsThumbnailsOfEveryFormat) {
  SKIP_UNDER_SANITIZERS();
  if (!Installed({"pcmanfm", ""})) GTEST_SKIP() << "no pcmanfm";
  const auto folder = dir.path() / "pictures";
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::string, Picture>> expected;
  for (const art::File& file : art::OneOfEach()) {
    std::string why;
    const auto picture =
        pictures::PictureOf(*file.format, file.bytes, pictures::OurPalette(), why);
    ASSERT_TRUE(picture) << why;
    dir.Write("pictures/" + file.name, file.bytes);
    expected.emplace_back(
        file.name, LibFmThumbnail({picture->Width, picture->Height,
                                   [&](int x, int y) { return picture->At(x, y); }}));
  }
  for (const std::size_t length : {kPlain, kUlaPlus, kHiRes}) {
    const auto bytes = formula::PseudoRandomBytes(length, 71);
    const std::string name = "screen-" + std::to_string(length) + ".scr";
    dir.Write("pictures/" + name, bytes);
    expected.emplace_back(name, LibFmThumbnail(check::LayoutPicture(bytes)));
  }
  // The thumbnail view at 128, in a window that shows the whole folder.
  const auto config = dir.path() / "config";
  std::filesystem::create_directories(config / "pcmanfm/default");
  std::filesystem::create_directories(config / "libfm");
  std::ofstream(config / "pcmanfm/default/pcmanfm.conf")
      << "[ui]\nview_mode=thumbnail\nwin_width=1280\nwin_height=1000\n";
  std::ofstream(config / "libfm/libfm.conf")
      << "[config]\nthumbnail_local=1\n[ui]\nthumbnail_size=128\n";
  Viewer running(*server, {"--", "pcmanfm", folder.string()},
                 {.stderrPath = dir.path() / "pcmanfm.log",
                  .environment = {"GDK_PIXBUF_MODULE_FILE=" SCRKIV_TEST_LOADERS,
                                  "XDG_DATA_DIRS=" SCRKIV_TEST_DATA_DIR ":/usr/share",
                                  "XDG_CONFIG_HOME=" + config.string(),
                                  "XDG_CACHE_HOME=" + (dir.path() / "cache").string(),
                                  "NO_AT_BRIDGE=1", "HOME=" + dir.path().string()},
                  .program = "dbus-run-session"});
  const auto window = WaitForWindow(server->Connection(), 0, "pictures");
  ASSERT_TRUE(window) << "pcmanfm opened no window for the folder";
  std::vector<std::string> missing;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  do {
    const Picture shown = Capture(server->Connection(), *window);
    missing.clear();
    for (const auto& [name, thumbnail] : expected)
      if (!FindPicture(shown, {thumbnail.width, thumbnail.height,
                               [&](int x, int y) { return thumbnail.At(x, y); }}))
        missing.push_back(name);
  } while (!missing.empty() && std::chrono::steady_clock::now() < deadline);
  for (const std::string& name : missing)
    ADD_FAILURE() << name << "'s thumbnail is not in pcmanfm's window";
  RequestClose(server->Connection(), *window);
  running.WaitForExit();
}

}  // namespace
