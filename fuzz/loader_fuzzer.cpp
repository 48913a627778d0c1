// libFuzzer target: the GdkPixbuf loader's entry points, as a program that
// loads through them would call them. The first input byte sets the size of
// the pieces the rest is fed in; the rest is the file.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "screen.h"

extern "C" void fill_vtable(GdkPixbufModule* Module);

namespace {

struct TDelivered {
  int prepared = 0, updated = 0;
};

void Prepared(GdkPixbuf* Pixbuf, GdkPixbufAnimation*, gpointer Delivered) {
  if (gdk_pixbuf_get_width(Pixbuf) != 256 || gdk_pixbuf_get_height(Pixbuf) != 192)
    std::abort();
  ++static_cast<TDelivered*>(Delivered)->prepared;
}

void Updated(GdkPixbuf*, int, int, int, int, gpointer Delivered) {
  ++static_cast<TDelivered*>(Delivered)->updated;
}

// Whether the core's rule finds a screen in the file: a bare one by its
// length, or one behind a valid +3DOS header.
bool HoldsAScreen(const std::uint8_t* File, std::size_t Size) {
  return screen::ScreenOf({File, Size}).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static GdkPixbufModule module = [] {
    GdkPixbufModule filled{};
    fill_vtable(&filled);
    return filled;
  }();
  const std::size_t piece = 1 + data[0];
  const std::uint8_t* file = data + 1;
  const std::size_t length = size - 1;

  // Incremental: a picture exactly when the bytes can be a screen, else an
  // error; never both, never neither.
  TDelivered delivered;
  GError* error = nullptr;
  gpointer context = module.begin_load(nullptr, Prepared, Updated, &delivered, &error);
  if (!context || error) std::abort();
  bool fed = true;
  for (std::size_t at = 0; fed && at < length; at += piece)
    fed = module.load_increment(
        context, file + at, static_cast<guint>(length - at < piece ? length - at : piece),
        &error);
  const bool stopped = module.stop_load(context, fed ? &error : nullptr);
  const bool ok = fed && stopped;
  if (ok != HoldsAScreen(file, length) || ok != (error == nullptr)) std::abort();
  if (ok != (delivered.prepared == 1 && delivered.updated == 1)) std::abort();
  if (error) g_error_free(error);

  // The whole-file load agrees.
  FILE* stream = fmemopen(const_cast<std::uint8_t*>(file), length, "rb");
  if (!stream) return 0;  // an empty buffer
  error = nullptr;
  GdkPixbuf* pixbuf = module.load(stream, &error);
  std::fclose(stream);
  if ((pixbuf != nullptr) != HoldsAScreen(file, length) ||
      (pixbuf == nullptr) != (error != nullptr))
    std::abort();
  if (pixbuf) g_object_unref(pixbuf);
  if (error) g_error_free(error);
  return 0;
}
