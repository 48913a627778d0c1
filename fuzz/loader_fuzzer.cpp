// libFuzzer target: the GdkPixbuf loader's entry points, as a program that
// loads through them would call them. The first input byte sets the size of
// the pieces the rest is fed in; the rest is the file.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/plus3dos.h"
#include "support/screen_formula.h"

extern "C" void fill_vtable(GdkPixbufModule* Module);

namespace {

struct TDelivered {
  int width = 0;  // the width the picture must have; 0: either layout's
  int prepared = 0, updated = 0;
};

void Prepared(GdkPixbuf* Pixbuf, GdkPixbufAnimation*, gpointer Delivered) {
  auto* delivered = static_cast<TDelivered*>(Delivered);
  const int width = gdk_pixbuf_get_width(Pixbuf), height = gdk_pixbuf_get_height(Pixbuf);
  if ((width != 256 && width != 512) || height * 4 != width * 3) std::abort();
  if (delivered->width != 0 && width != delivered->width) std::abort();
  ++delivered->prepared;
}

void Updated(GdkPixbuf*, int, int, int, int, gpointer Delivered) {
  ++static_cast<TDelivered*>(Delivered)->updated;
}

// What the format says of a file, apart from the loader's own rule: one of
// a layout's length without the +3DOS signature is a screen, one of any
// other length is not; with the signature, only the header's checks tell
// (either answer), and never for a file shorter than a bitmap or longer
// than the longest layout behind a header.
enum class TExpected { Screen, NotAScreen, Either };
TExpected Expected(const std::uint8_t* File, std::size_t Size) {
  if (Size < 6144 || Size > 128 + 12353) return TExpected::NotAScreen;
  if (plus3dos::Signed({File, Size})) return TExpected::Either;
  return formula::LayoutWidth(Size) ? TExpected::Screen : TExpected::NotAScreen;
}

bool Agrees(TExpected Expectation, bool Loaded) {
  return Expectation == TExpected::Either || Loaded == (Expectation == TExpected::Screen);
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
  if (!plus3dos::Signed({file, length})) delivered.width = formula::LayoutWidth(length);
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
  const TExpected expected = Expected(file, length);
  if (!Agrees(expected, ok) || ok != (error == nullptr)) std::abort();
  if (ok != (delivered.prepared == 1 && delivered.updated == 1)) std::abort();
  if (error) g_error_free(error);

  FILE* stream = fmemopen(const_cast<std::uint8_t*>(file), length, "rb");
  if (!stream) return 0;  // an empty buffer
  error = nullptr;
  GdkPixbuf* pixbuf = module.load(stream, &error);
  std::fclose(stream);
  // The whole-file load and the incremental one give the same answer.
  if ((pixbuf != nullptr) != ok || (pixbuf == nullptr) != (error != nullptr))
    std::abort();
  if (pixbuf) g_object_unref(pixbuf);
  if (error) g_error_free(error);
  return 0;
}
