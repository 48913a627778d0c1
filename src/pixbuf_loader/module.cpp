// The entry points and the incremental glue of a GdkPixbuf loader module,
// the same in every module; what the module reads is its TModule.
//
// A module runs inside other people's programs (image viewers, file
// managers): nothing here throws across the C boundary, aborts, prints, or
// keeps state from one load to the next; every failure is a GError.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "module.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using module::ThisModule;

// A pixbuf of ours, unreferenced when its owner goes.
struct TUnreference {
  void operator()(GdkPixbuf* Pixbuf) const { g_object_unref(Pixbuf); }
};
using TPixbuf = std::unique_ptr<GdkPixbuf, TUnreference>;

// One incremental load: the callbacks and the bytes so far.
struct TLoad {
  GdkPixbufModuleSizeFunc SizeFunc;
  GdkPixbufModulePreparedFunc PreparedFunc;
  GdkPixbufModuleUpdatedFunc UpdatedFunc;
  gpointer UserData;
  Bytes File;
  // Why the bytes were refused (more than a file of the format has, or no
  // memory for them), once they were: no picture at all then.
  std::optional<GdkPixbufError> Refused;
};

void SetError(GError** Error, const std::string& Message) {
  g_set_error(Error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "%s",
              Message.c_str());
}

void SetOutOfMemory(GError** Error) {
  const std::string message = "Not enough memory to load a " + ThisModule().Description;
  g_set_error_literal(Error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                      message.c_str());
}

void SetTooLong(GError** Error) {
  SetError(Error, ThisModule().Refusal(ThisModule().LargestFile, true, {}));
}

void SetRefusal(GError** Error, GdkPixbufError Why) {
  if (Why == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY)
    SetOutOfMemory(Error);
  else
    SetTooLong(Error);
}

// The file's picture as a new RGB pixbuf; null with Error set when the
// bytes are not a picture of the format or memory runs out.
GdkPixbuf* PixbufOf(const Bytes& File, GError** Error) {
  try {
    std::string why;
    const auto picture = ThisModule().PictureOf(File, why);
    if (!picture) {
      SetError(Error, ThisModule().Refusal(File.size(), false, why));
      return nullptr;
    }
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture->Width, picture->Height);
    if (!pixbuf) throw std::bad_alloc();
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < picture->Height; ++y)
      screen_picture::RowAsRgb(*picture, y, pixels + y * stride);
    return pixbuf;
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(Error);
    return nullptr;
  }
}

// Appends up to Size bytes; false when that would make more than a file of
// the format holds.
bool Append(Bytes& File, const guchar* Data, std::size_t Size) {
  if (Size > ThisModule().LargestFile - File.size()) return false;
  File.insert(File.end(), Data, Data + Size);
  return true;
}

GdkPixbuf* Load(FILE* In, GError** Error) {
  try {
    Bytes file;
    guchar chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, In)) > 0;)
      if (!Append(file, chunk, got)) {
        SetTooLong(Error);
        return nullptr;
      }
    if (std::ferror(In)) {
      SetError(Error, "Could not read the " + ThisModule().Description + " file");
      return nullptr;
    }
    return PixbufOf(file, Error);
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(Error);
    return nullptr;
  }
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc SizeFunc,
                   GdkPixbufModulePreparedFunc PreparedFunc,
                   GdkPixbufModuleUpdatedFunc UpdatedFunc, gpointer UserData,
                   GError** Error) {
  try {
    // GdkPixbuf holds the load until StopLoad, which takes it back.
    return std::make_unique<TLoad>(
               TLoad{SizeFunc, PreparedFunc, UpdatedFunc, UserData, {}, {}})
        .release();
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(Error);
    return nullptr;
  }
}

// Takes a piece of the bytes; why they are refused, if they are.
std::optional<GdkPixbufError> Take(Bytes& File, const guchar* Data, std::size_t Size) {
  try {
    if (Append(File, Data, Size)) return std::nullopt;
    return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  } catch (const std::bad_alloc&) {
    return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
  }
}

gboolean LoadIncrement(gpointer Context, const guchar* Data, guint Size, GError** Error) {
  auto* load = static_cast<TLoad*>(Context);
  if (!load->Refused) load->Refused = Take(load->File, Data, Size);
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
  // The callbacks take their own references; ours goes with this call.
  const TPixbuf owned(PixbufOf(Load.File, Error));
  GdkPixbuf* pixbuf = owned.get();
  if (!pixbuf) return FALSE;
  // The picture's size is known only now, from all of the bytes (a
  // screen's layout from their length, a header's fields from the header).
  const int pictureWidth = gdk_pixbuf_get_width(pixbuf),
            pictureHeight = gdk_pixbuf_get_height(pixbuf);
  int width = pictureWidth, height = pictureHeight;
  if (Load.SizeFunc) Load.SizeFunc(&width, &height, Load.UserData);
  if (width == 0 || height == 0) {  // the caller asked for no picture
    SetError(Error, "The picture was not wanted at any size");
    return FALSE;
  }
  if (Load.PreparedFunc) Load.PreparedFunc(pixbuf, nullptr, Load.UserData);
  if (Load.UpdatedFunc)
    Load.UpdatedFunc(pixbuf, 0, 0, pictureWidth, pictureHeight, Load.UserData);
  return TRUE;
}

gboolean StopLoad(gpointer Context, GError** Error) {
  const std::unique_ptr<TLoad> load(static_cast<TLoad*>(Context));
  return Deliver(*load, Error);
}

// Null-terminated lists of the module's strings, as GdkPixbuf keeps them.
std::vector<gchar*> ListOf(const std::vector<std::string>& Strings) {
  std::vector<gchar*> list;
  for (const std::string& text : Strings)
    list.push_back(const_cast<gchar*>(text.c_str()));
  list.push_back(nullptr);
  return list;
}

std::vector<GdkPixbufModulePattern> PatternsOf(
    const std::vector<std::string>& Signatures) {
  std::vector<GdkPixbufModulePattern> patterns;
  for (const std::string& signature : Signatures)
    patterns.push_back({const_cast<gchar*>(signature.c_str()), nullptr, 100});
  patterns.push_back({nullptr, nullptr, 0});
  return patterns;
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
  // A format without a header has no signature: it is found by its MIME
  // type, which the file's name gives.
  const module::TModule& self = ThisModule();
  // GdkPixbuf keeps the lists as long as the module: they are the
  // module's own, made once.
  static std::vector<GdkPixbufModulePattern> signatures = PatternsOf(self.Signatures);
  static std::vector<gchar*> mimeTypes = ListOf(self.MimeTypes),
                             extensions = ListOf(self.Extensions);
  Info->name = const_cast<gchar*>(self.Name.c_str());
  Info->signature = signatures.data();
  Info->description = const_cast<gchar*>(self.Description.c_str());
  Info->mime_types = mimeTypes.data();
  Info->extensions = extensions.data();
  Info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  Info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
