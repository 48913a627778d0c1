// The loader module through GdkPixbuf itself, as image viewers use it: the
// module cache names the staged module, and the MIME database knows *.scr.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "support/art_files.h"
#include "support/file_types.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kType = "image/x-zx-spectrum-screen";

// Before GdkPixbuf and GIO first look: the staged module's cache, and the
// system's MIME database with our type added, as the package adds it.
const bool kStaged = [] {
  ::setenv("GDK_PIXBUF_MODULE_FILE", SCRKIV_TEST_LOADERS, 1);
  ::setenv("XDG_DATA_DIRS", SCRKIV_TEST_DATA_DIR, 1);
  return true;
}();

// The pixbuf, RGB, is the picture that the screen's layout gives.
void ExpectPictureOf(std::span<const std::uint8_t> screen, GdkPixbuf* pixbuf) {
  ASSERT_NE(pixbuf, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 3);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const check::PictureView shown{
      gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), [&](int x, int y) {
        const guchar* p = pixels + y * stride + 3 * x;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      }};
  EXPECT_TRUE(check::SamePicture(shown, check::LayoutPicture(screen)));
}

struct Loaded {
  GdkPixbuf* pixbuf = nullptr;  // owned
  GError* error = nullptr;      // owned
  int prepared = 0;             // times the loader announced a picture
  ~Loaded() {
    if (pixbuf) g_object_unref(pixbuf);
    if (error) g_error_free(error);
  }
};

// Feeds bytes to a GdkPixbufLoader for our type, Piece bytes at a time.
void LoadInPieces(std::span<const std::uint8_t> bytes, std::size_t piece, Loaded& loaded,
                  std::string_view type = kType) {
  GdkPixbufLoader* loader =
      gdk_pixbuf_loader_new_with_mime_type(std::string(type).c_str(), &loaded.error);
  ASSERT_NE(loader, nullptr) << (loaded.error ? loaded.error->message : "");
  g_signal_connect(
      loader, "area-prepared",
      G_CALLBACK(+[](GdkPixbufLoader*, gpointer count) { ++*static_cast<int*>(count); }),
      &loaded.prepared);
  bool fed = true;
  for (std::size_t at = 0; fed && at < bytes.size(); at += piece)
    fed = gdk_pixbuf_loader_write(loader, bytes.data() + at,
                                  std::min(piece, bytes.size() - at), &loaded.error);
  const bool closed = gdk_pixbuf_loader_close(loader, fed ? &loaded.error : nullptr);
  if (fed && closed) {
    loaded.pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (loaded.pixbuf) g_object_ref(loaded.pixbuf);
  }
  g_object_unref(loader);
}

TEST(PixbufLoader, TheModuleIsListedForOurType) {
  bool found = false;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* f = formats; f; f = f->next) {
    auto* format = static_cast<GdkPixbufFormat*>(f->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    if (std::string(name) == "zx-spectrum-screen") {
      found = true;
      gchar** types = gdk_pixbuf_format_get_mime_types(format);
      gchar** extensions = gdk_pixbuf_format_get_extensions(format);
      EXPECT_STREQ(types[0], kType);
      EXPECT_STREQ(extensions[0], "scr");
      g_strfreev(types);
      g_strfreev(extensions);
    }
    g_free(name);
  }
  g_slist_free(formats);
  EXPECT_TRUE(found) << "gdk-pixbuf-query-loaders listed the module";
}

// The lengths of each layout: plain screens, one with a ULAplus palette,
// Timex hi-colour and hi-res with and without one.
constexpr std::size_t kLayoutLengths[] = {6144,  6500,  6912,  6976,
                                          12288, 12289, 12352, 12353};

// A whole file by name, and the size GdkPixbuf tells before it loads (512 x
// 384 for hi-res).
TEST(PixbufLoader, WholeFileLoadByName) {
  TempDir dir;
  for (std::size_t length : kLayoutLengths) {
    SCOPED_TRACE(length);
    const auto bytes = formula::PseudoRandomBytes(length, 61);
    const std::string path = dir.Write("screen.scr", bytes);
    Loaded loaded;
    loaded.pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &loaded.error);
    ASSERT_EQ(loaded.error, nullptr) << loaded.error->message;
    ExpectPictureOf(bytes, loaded.pixbuf);
    int width = 0, height = 0;
    EXPECT_NE(gdk_pixbuf_get_file_info(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, check::LayoutPicture(bytes).width);
    EXPECT_EQ(height, check::LayoutPicture(bytes).height);
  }
}

// The layout is known from the whole length only: the picture comes once
// the last piece is in, whatever the pieces.
TEST(PixbufLoader, IncrementalLoadInPiecesOfAnySize) {
  for (std::size_t length : kLayoutLengths) {
    const auto bytes = formula::PseudoRandomBytes(length, 62);
    for (std::size_t piece : {1u, 7u, 4096u, 10000u, 20000u}) {
      SCOPED_TRACE(testing::Message()
                   << length << " bytes in " << piece << "-byte pieces");
      Loaded loaded;
      LoadInPieces(bytes, piece, loaded);
      ASSERT_EQ(loaded.error, nullptr) << loaded.error->message;
      EXPECT_EQ(loaded.prepared, 1);
      ExpectPictureOf(bytes, loaded.pixbuf);
    }
  }
}

// Every real file of each layout, whole and in pieces; the files that are
// no screens refused.
TEST(PixbufLoader, RealFiles) {
  SKIP_WITHOUT_REAL_SCREENS();
  for (const real::Screen& file : real::Screens()) {
    SCOPED_TRACE(file.name);
    Loaded whole;
    whole.pixbuf = gdk_pixbuf_new_from_file(file.path.c_str(), &whole.error);
    ExpectPictureOf(file.ScreenBytes(), whole.pixbuf);
    Loaded pieces;
    LoadInPieces(file.file, 1000, pieces);
    ExpectPictureOf(file.ScreenBytes(), pieces.pixbuf);
  }
  for (const real::Screen& file : real::NotScreens()) {
    Loaded pieces;
    LoadInPieces(file.file, 4096, pieces);
    EXPECT_EQ(pieces.pixbuf, nullptr) << file.name;
  }
}

// Our refusal: GdkPixbuf's error for a corrupt image, saying why.
void ExpectNotAScreenError(const GError* error) {
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE))
      << error->message;
  EXPECT_NE(std::string(error->message).find("Not a ZX Spectrum screen file"),
            std::string::npos)
      << error->message;
}

// What cannot be a screen gets a GError and no pixbuf, whichever way it is
// loaded; fed in small pieces, a file too long for a screen is refused at
// the first byte too many, and no picture of the bytes before comes after.
TEST(PixbufLoader, RefusesWhatCannotBeAScreen) {
  TempDir dir;
  for (std::size_t length :
       {1u, 100u, 6143u, 6977u, 7104u, 12287u, 12290u, 12351u, 12354u, 200000u}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const auto bytes = formula::PseudoRandomBytes(length, 63);
    Loaded pieces;
    LoadInPieces(bytes, 8, pieces);
    EXPECT_EQ(pieces.pixbuf, nullptr);
    EXPECT_EQ(pieces.prepared, 0) << "no half picture";
    ExpectNotAScreenError(pieces.error);
    Loaded whole;
    whole.pixbuf =
        gdk_pixbuf_new_from_file(dir.Write("no.scr", bytes).c_str(), &whole.error);
    EXPECT_EQ(whole.pixbuf, nullptr);
    ExpectNotAScreenError(whole.error);
  }
  Loaded empty;
  LoadInPieces({}, 1, empty);
  EXPECT_EQ(empty.pixbuf, nullptr);
  ExpectNotAScreenError(empty.error);
}

// A screen whose top line starts 00 00 03 FF FF FF BF FF, as a real one does.
// A real screen whose top line starts 00 00 03 FF FF FF BF FF looks like a
// TGA header. By its bytes alone it is taken for TGA, and
// gdk_pixbuf_new_from_file hands it to the TGA loader; a program that asks
// for the file's type by name, as GIO and image viewers do, and loads with
// that type gets the screen.
TEST(PixbufLoader, ScreenThatLooksLikeTga) {
  const auto bytes = types::TgaLikeScreen();
  TempDir dir;
  const std::string path = dir.Write("tga-like.scr", bytes);

  gboolean uncertain = TRUE;
  gchar* byBytes = g_content_type_guess(nullptr, bytes.data(), bytes.size(), &uncertain);
  EXPECT_STREQ(byBytes, "image/x-tga");
  EXPECT_FALSE(uncertain);
  g_free(byBytes);
  Loaded whole;
  whole.pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &whole.error);
  EXPECT_EQ(whole.pixbuf, nullptr) << "the TGA loader does not read it";

  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(g_file_info_get_content_type(info), kType) << "GIO goes by the name";
  g_object_unref(info);
  g_object_unref(file);
  Loaded byType;
  LoadInPieces(bytes, 4096, byType);
  ExpectPictureOf(bytes, byType.pixbuf);
}

// A screen behind a valid +3DOS header loads as the screen, whole or in
// pieces of any size; a damaged header leaves the file refused.
TEST(PixbufLoader, ScreensBehindAPlus3DosHeader) {
  TempDir dir;
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 57);
  const auto file = plus3dos::Headed(code);
  for (std::size_t piece : {1u, 7u, 100u, 4096u, 8192u}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    Loaded loaded;
    LoadInPieces(file, piece, loaded);
    ExpectPictureOf(code, loaded.pixbuf);
  }
  Loaded whole;
  whole.pixbuf =
      gdk_pixbuf_new_from_file(dir.Write("plus3.scr", file).c_str(), &whole.error);
  ExpectPictureOf(code, whole.pixbuf);
  // The longest file that holds a screen, and a byte more: refused at that
  // byte, with no picture of what came before it (a whole screen, fed a
  // byte at a time so that the refused piece is that byte alone).
  auto longer = plus3dos::Headed(formula::PseudoRandomBytes(12353, 58));
  longer.push_back(0);
  Loaded tooLong;
  LoadInPieces(longer, 1, tooLong);
  EXPECT_EQ(tooLong.pixbuf, nullptr);
  EXPECT_EQ(tooLong.prepared, 0) << "no picture of the bytes before";
  ExpectNotAScreenError(tooLong.error);
  for (const auto& damaged : plus3dos::DamagedHeaders()) {
    SCOPED_TRACE(damaged.what);
    const auto bytes = damaged.File(code);
    Loaded pieces;
    LoadInPieces(bytes, 100, pieces);
    EXPECT_EQ(pieces.pixbuf, nullptr);
    ExpectNotAScreenError(pieces.error);
    Loaded refused;
    refused.pixbuf =
        gdk_pixbuf_new_from_file(dir.Write("damaged.scr", bytes).c_str(), &refused.error);
    EXPECT_EQ(refused.pixbuf, nullptr);
    ExpectNotAScreenError(refused.error);
  }
}

// The type GIO gives a file named *.scr, by its name and its bytes, as file
// managers and thumbnail services ask for it.
std::string TypeOfFile(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (!info) return "(no answer)";
  std::string type = g_file_info_get_content_type(info);
  g_object_unref(info);
  return type;
}

// Every screen is ours, whatever its first bytes look like; a Windows
// screensaver goes by its bytes, as an executable.
TEST(FileType, ScreensAreOursAndScreensaversAreExecutables) {
  TempDir dir;
  const std::string executable = TypeOfFile(dir.Write("setup.exe", types::Screensaver()));
  EXPECT_NE(executable, types::kScreenType);
  EXPECT_NE(executable, "application/octet-stream");
  for (const types::Case& file : types::Cases())
    EXPECT_EQ(TypeOfFile(dir.Write(file.name, file.bytes)),
              file.screen ? types::kScreenType : executable)
        << file.name;
}

// Tapes, snapshots and disks are ours by name or signature; Scala's text
// named .scl stays text.
TEST(FileType, TapesSnapshotsAndDisks) {
  TempDir dir;
  for (const types::ContainerCase& file : types::ContainerCases()) {
    const std::string type = TypeOfFile(dir.Write(file.name, file.bytes));
    EXPECT_EQ(type, file.type.empty() ? "text/plain" : file.type) << file.name;
  }
}

// The art scene's formats by name or signature; the man pages and
// playlists that share their names stay text.
TEST(FileType, ArtScenesFormats) {
  TempDir dir;
  for (const types::ContainerCase& file : types::ArtCases())
    EXPECT_PRED2(types::IsOneOf, TypeOfFile(dir.Write(file.name, file.bytes)), file.type)
        << file.name;
}

// ---- The art scene's formats: a module each ----------------------------

// Whether the pixbuf, RGB, is Picture.
bool SamePixels(GdkPixbuf* Pixbuf, const screen_picture::TPicture& Picture) {
  if (!Pixbuf || gdk_pixbuf_get_n_channels(Pixbuf) != 3 ||
      gdk_pixbuf_get_width(Pixbuf) != Picture.Width ||
      gdk_pixbuf_get_height(Pixbuf) != Picture.Height)
    return false;
  const guchar* pixels = gdk_pixbuf_read_pixels(Pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(Pixbuf);
  for (int y = 0; y < Picture.Height; ++y)
    for (int x = 0; x < Picture.Width; ++x) {
      const guchar* p = pixels + y * stride + 3 * x;
      if ((std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]) !=
          Picture.At(x, y))
        return false;
    }
  return true;
}

// Each format's module is listed under the format's types and names, and
// none under a disk image's.
TEST(PixbufLoader, ArtModulesAreListedForTheirTypes) {
  std::vector<std::string> listed;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* f = formats; f; f = f->next) {
    auto* format = static_cast<GdkPixbufFormat*>(f->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    gchar** types = gdk_pixbuf_format_get_mime_types(format);
    gchar** extensions = gdk_pixbuf_format_get_extensions(format);
    for (gchar** type = types; *type; ++type)
      EXPECT_STRNE(*type, "application/x-raw-disk-image") << name;
    for (gchar** extension = extensions; *extension; ++extension)
      EXPECT_STRNE(*extension, "img") << name;
    for (const pictures::TFacts& facts : pictures::AllFormats())
      if (name == "zx-spectrum-" + std::string(facts.Key)) {
        listed.push_back(name);
        ASSERT_EQ(g_strv_length(types), facts.MimeTypes.size()) << name;
        for (std::size_t i = 0; i < facts.MimeTypes.size(); ++i)
          EXPECT_EQ(types[i], facts.MimeTypes[i]);
      }
    g_strfreev(types);
    g_strfreev(extensions);
    g_free(name);
  }
  g_slist_free(formats);
  EXPECT_EQ(listed.size(), pictures::AllFormats().size());
}

// Each made file by its name, whole, and in pieces through the loader for
// its type, is the picture of its format in our colours; so is each of
// ZX-Art's examples.
TEST(PixbufLoader, ArtScenesFormats) {
  TempDir dir;
  // A .img is a disk image's name, which no module takes.
  const auto files = art::WithZxArtsExamples(
      SCRKIV_SHARED_DIR "/corpus/zxart",
      [](const std::string& Name) { return !Name.ends_with(".img"); });
  for (const art::File& file : files) {
    SCOPED_TRACE(file.name);
    std::string why;
    const auto picture =
        pictures::PictureOf(*file.format, file.bytes, pictures::OurPalette(), why);
    ASSERT_TRUE(picture) << why;
    Loaded whole;
    whole.pixbuf =
        gdk_pixbuf_new_from_file(dir.Write(file.name, file.bytes).c_str(), &whole.error);
    ASSERT_EQ(whole.error, nullptr) << whole.error->message;
    EXPECT_TRUE(SamePixels(whole.pixbuf, *picture));
    Loaded pieces;
    LoadInPieces(file.bytes, 1000, pieces, file.format->MimeTypes[0]);
    ASSERT_EQ(pieces.error, nullptr) << pieces.error->message;
    EXPECT_TRUE(SamePixels(pieces.pixbuf, *picture));
    EXPECT_EQ(pieces.prepared, 1);
  }
}

// A file cut short or too long gets the format's reason; a gigascreen named
// .img is a disk image, which no module reads.
TEST(PixbufLoader, RefusesWhatIsNotOfTheFormat) {
  TempDir dir;
  const auto bytes = formula::PseudoRandomBytes(13825, 90);
  Loaded cut;
  cut.pixbuf = gdk_pixbuf_new_from_file(
      dir.Write("cut.gsc", std::span(bytes).first(13823)).c_str(), &cut.error);
  EXPECT_EQ(cut.pixbuf, nullptr);
  ASSERT_NE(cut.error, nullptr);
  EXPECT_TRUE(
      std::string(cut.error->message)
          .ends_with(": Not a ZX Spectrum gigascreen: a gigascreen of 13823 bytes, "
                     "not 13824"))
      << cut.error->message;
  Loaded longer;
  LoadInPieces(bytes, 4096, longer, "image/x-gsc");
  EXPECT_EQ(longer.pixbuf, nullptr);
  ASSERT_NE(longer.error, nullptr);
  EXPECT_STREQ(longer.error->message,
               "Not a ZX Spectrum gigascreen: more than 13824 bytes");
  Loaded unsigned_;
  LoadInPieces(formula::PseudoRandomBytes(18688, 91), 4096, unsigned_, "image/x-mg2");
  ASSERT_NE(unsigned_.error, nullptr);
  EXPECT_STREQ(unsigned_.error->message,
               "Not a ZX Spectrum MultiArtist picture: no MultiArtist header (\"MGH\", "
               "version 1)");
  Loaded disk;
  disk.pixbuf = gdk_pixbuf_new_from_file(
      dir.Write("picture.img", std::span(bytes).first(13824)).c_str(), &disk.error);
  EXPECT_EQ(disk.pixbuf, nullptr);
  ASSERT_NE(disk.error, nullptr);
  EXPECT_TRUE(
      g_error_matches(disk.error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_UNKNOWN_TYPE))
      << disk.error->message;
}

// gdk-pixbuf-thumbnailer, the thumbnailer of every GdkPixbuf format.
TEST(PixbufLoader, GdkPixbufThumbnailer) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "an instrumented module cannot load into the uninstrumented thumbnailer";
#endif
  TempDir dir;
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 65);
  const std::string input = dir.Write("x.scr", bytes);
  const std::string output = dir.path() / "out.png";
  const std::string command =
      "gdk-pixbuf-thumbnailer -s 128 '" + input + "' '" + output + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Loaded thumbnail;
  thumbnail.pixbuf = gdk_pixbuf_new_from_file(output.c_str(), &thumbnail.error);
  ASSERT_NE(thumbnail.pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(thumbnail.pixbuf), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(thumbnail.pixbuf), 96);
}

}  // namespace
