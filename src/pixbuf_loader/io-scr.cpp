// GdkPixbuf loader module for ZX Spectrum screen files: the module's entry
// points and the incremental glue. The decoding is the shared core's.
//
// The module runs inside other people's programs (image viewers, file
// managers): nothing here throws across the C boundary, aborts, prints, or
// keeps state from one load to the next; every failure is a GError.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "screen_picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One incremental load: the callbacks and the bytes so far.
struct TLoad {
  GdkPixbufModuleSizeFunc SizeFunc;
  GdkPixbufModulePreparedFunc PreparedFunc;
  GdkPixbufModuleUpdatedFunc UpdatedFunc;
  gpointer UserData;
  Bytes Screen;
  // Why the bytes were refused (more than a screen has, or no memory for
  // them), once they were: no picture at all then.
  std::optional<GdkPixbufError> Refused;
};

void SetError(GError** Error, const std::string& Message) {
  g_set_error(Error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "%s",
              Message.c_str());
}

void SetOutOfMemory(GError** Error) {
  g_set_error_literal(Error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                      "Not enough memory to load a ZX Spectrum screen");
}

// The lengths a screen file has, for the refusal's message: the plain
// range, then the exact lengths above it ("6144 to 6976, 12288, 12289,
// 12352 or 12353").
std::string ScreenLengths() {
  constexpr std::size_t kPlainUpTo = screen::kScreenBytes + screen::kPaletteBytes;
  std::vector<std::size_t> larger;
  for (const std::size_t length : screen::kScreenFileLengths)
    if (length > kPlainUpTo) larger.push_back(length);
  std::string lengths =
      std::to_string(screen::kSmallestScreen) + " to " + std::to_string(kPlainUpTo);
  for (std::size_t i = 0; i < larger.size(); ++i)
    lengths += (i + 1 == larger.size() ? " or " : ", ") + std::to_string(larger[i]);
  return lengths;
}

std::string NotAScreen(std::size_t Size, bool More) {
  return "Not a ZX Spectrum screen file: " + std::string(More ? "more than " : "") +
         std::to_string(Size) + " bytes, where a screen has " + ScreenLengths() +
         ", or those behind a +3DOS header";
}

void SetRefusal(GError** Error, GdkPixbufError Why) {
  if (Why == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY)
    SetOutOfMemory(Error);
  else
    SetError(Error, NotAScreen(screen::kLargestFile, true));
}

// The screen's picture as a new RGB pixbuf; null with Error set when the
// bytes cannot be a screen or memory runs out.
GdkPixbuf* PixbufOf(const Bytes& Screen, GError** Error) {
  const auto screen = screen::ScreenOf(Screen);
  if (!screen) {
    SetError(Error, NotAScreen(Screen.size(), false));
    return nullptr;
  }
  try {
    const auto picture = screen_picture::Decode(*screen);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.Width, picture.Height);
    if (!pixbuf) throw std::bad_alloc();
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < picture.Height; ++y)
      screen_picture::RowAsRgb(picture, y, pixels + y * stride);
    return pixbuf;
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(Error);
    return nullptr;
  }
}

// Appends up to Size bytes; false when that would make more than a screen.
bool Append(Bytes& Screen, const guchar* Data, std::size_t Size) {
  if (Size > screen::kLargestFile - Screen.size()) return false;
  Screen.insert(Screen.end(), Data, Data + Size);
  return true;
}

GdkPixbuf* Load(FILE* File, GError** Error) {
  try {
    Bytes screen;
    screen.reserve(screen::kLargestFile);
    guchar chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, File)) > 0;)
      if (!Append(screen, chunk, got)) {
        SetError(Error, NotAScreen(screen::kLargestFile, true));
        return nullptr;
      }
    if (std::ferror(File)) {
      SetError(Error, "Could not read the ZX Spectrum screen file");
      return nullptr;
    }
    return PixbufOf(screen, Error);
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(Error);
    return nullptr;
  }
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc SizeFunc,
                   GdkPixbufModulePreparedFunc PreparedFunc,
                   GdkPixbufModuleUpdatedFunc UpdatedFunc, gpointer UserData,
                   GError** Error) {
  auto* load =
      new (std::nothrow) TLoad{SizeFunc, PreparedFunc, UpdatedFunc, UserData, {}, {}};
  if (!load) SetOutOfMemory(Error);
  return load;
}

// Takes a piece of the bytes; why they are refused, if they are.
std::optional<GdkPixbufError> Take(Bytes& Screen, const guchar* Data, std::size_t Size) {
  try {
    if (Append(Screen, Data, Size)) return std::nullopt;
    return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  } catch (const std::bad_alloc&) {
    return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
  }
}

gboolean LoadIncrement(gpointer Context, const guchar* Data, guint Size, GError** Error) {
  auto* load = static_cast<TLoad*>(Context);
  if (!load->Refused) load->Refused = Take(load->Screen, Data, Size);
  if (!load->Refused) return TRUE;
  SetRefusal(Error, *load->Refused);
  return FALSE;
}

// Hands the finished picture to the loader's callbacks; nothing once the
// bytes were refused, even if the caller goes on to stop the load.
gboolean Deliver(const TLoad& Load, GError** Error) {
  if (Load.Refused) {
    SetRefusal(Error, *Load.Refused);
    return FALSE;
  }
  GdkPixbuf* pixbuf = PixbufOf(Load.Screen, Error);
  if (!pixbuf) return FALSE;
  // The layout, and so the picture's size, is known only now, from the
  // bytes' total length.
  const int pictureWidth = gdk_pixbuf_get_width(pixbuf),
            pictureHeight = gdk_pixbuf_get_height(pixbuf);
  int width = pictureWidth, height = pictureHeight;
  if (Load.SizeFunc) Load.SizeFunc(&width, &height, Load.UserData);
  if (width == 0 || height == 0) {  // the caller asked for no picture
    g_object_unref(pixbuf);
    SetError(Error, "The picture was not wanted at any size");
    return FALSE;
  }
  if (Load.PreparedFunc) Load.PreparedFunc(pixbuf, nullptr, Load.UserData);
  if (Load.UpdatedFunc)
    Load.UpdatedFunc(pixbuf, 0, 0, pictureWidth, pictureHeight, Load.UserData);
  g_object_unref(pixbuf);  // the callbacks took their own references
  return TRUE;
}

gboolean StopLoad(gpointer Context, GError** Error) {
  auto* load = static_cast<TLoad*>(Context);
  const gboolean delivered = Deliver(*load, Error);
  delete load;
  return delivered;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* Module) {
  Module->load = Load;
  Module->begin_load = BeginLoad;
  Module->load_increment = LoadIncrement;
  Module->stop_load = StopLoad;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* Info) {
  // No header, so no signature: the format is found by its MIME type, which
  // the file's name gives.
  static GdkPixbufModulePattern signature[] = {{nullptr, nullptr, 0}};
  static gchar* mimeTypes[] = {const_cast<gchar*>("image/x-zx-spectrum-screen"), nullptr};
  static gchar* extensions[] = {const_cast<gchar*>("scr"), nullptr};
  Info->name = const_cast<gchar*>("zx-spectrum-screen");
  Info->signature = signature;
  Info->description = const_cast<gchar*>("ZX Spectrum screen");
  Info->mime_types = mimeTypes;
  Info->extensions = extensions;
  Info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  Info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
