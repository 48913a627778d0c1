/*
 * Keeps an image control's picture in an off-screen Cairo surface and copies it to the window when
 * GTK asks for a repaint. SetPixel writes into the surface's memory directly, while TextOut draws
 * through Cairo and Pango; neither paints the window itself. Both share one buffer, so Cairo must
 * be told of direct writes before it uses the surface, and flushed before the next direct write.
 */
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "controls.h"
#include "native.h"

namespace {

struct SurfaceDestroy {
  void operator()(cairo_surface_t* Surface) const { cairo_surface_destroy(Surface); }
};

// Cairo's RGB24 pixels are 0x00RRGGBB in native byte order.
std::uint32_t ToRGB24(TGraphicsColor Color) {
  // Red and blue trade places: 0x00332211 becomes 0x00112233.
  return std::uint32_t{Red(Color)} << 16 | std::uint32_t{Green(Color)} << 8 | Blue(Color);
}

}  // namespace

// The off-screen raster. Pixels are written straight into Cairo's buffer;
// Dirty remembers to tell Cairo before it next reads or draws on it.
struct TImage::TRaster {
  TRaster(int RasterWidth, int RasterHeight)
      : Surface(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, RasterWidth, RasterHeight)),
        Pixels(reinterpret_cast<std::uint32_t*>(
            cairo_image_surface_get_data(Surface.get()))),
        PixelsPerRow(cairo_image_surface_get_stride(Surface.get()) / 4),
        Width(RasterWidth),
        Height(RasterHeight) {}  // Cairo clears a new image surface: all black

  cairo_surface_t* ForCairo() {
    if (Dirty) cairo_surface_mark_dirty(Surface.get());
    Dirty = false;
    return Surface.get();
  }

  // Must stay declared before Pixels and PixelsPerRow, whose initializers read it: members are
  // initialized in declaration order.
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> Surface;
  std::uint32_t* const Pixels;
  // Cairo chooses the stride, so rows are stepped by it and not by Width: with 10 here, pixel (3,
  // 2) is at index 23.
  const int PixelsPerRow;
  const int Width, Height;
  bool Dirty = false;
};

namespace {

gboolean Exposed(GtkWidget* Widget, GdkEventExpose* Event, gpointer Image) {
  auto* raster = static_cast<TImage::TRaster*>(Image);
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(Widget));
  gdk_cairo_region(cr, Event->region);
  cairo_clip(cr);
  cairo_set_source_surface(cr, raster->ForCairo(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

}  // namespace

TImage::TImage() : TControl(std::make_unique<TNativeControl>(gtk_drawing_area_new())) {}

TImage::~TImage() = default;

// The first call fixes the raster's size at the control's size then, and connects the expose
// handler once; until then nothing is painted here.
TImage::TRaster& TImage::Raster() {
  if (!RasterData) {
    RasterData = std::make_unique<TRaster>(Width(), Height());
    g_signal_connect(Native().Widget, "expose-event", G_CALLBACK(Exposed),
                     RasterData.get());
  }
  return *RasterData;
}

void TImage::SetPixel(int X, int Y, TGraphicsColor Color) {
  TRaster& raster = Raster();
  if (X < 0 || Y < 0 || X >= raster.Width || Y >= raster.Height) return;
  raster.Pixels[Y * raster.PixelsPerRow + X] = ToRGB24(Color);
  raster.Dirty = true;
  // An unmapped widget needs no request, as it gets an expose event when it is shown.
  if (gtk_widget_get_mapped(Native().Widget)) gtk_widget_queue_draw(Native().Widget);
}

void TImage::TextOut(int X, int Y, std::string_view Text) {
  GtkWidget* widget = Native().Widget;
  cairo_t* cr = cairo_create(Raster().ForCairo());
  gtk_widget_ensure_style(widget);  // the default font comes from the style
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  pango_layout_set_text(layout, Text.data(), static_cast<int>(Text.size()));
  pango_cairo_update_layout(cr, layout);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, X, Y, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, X, Y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  // Finishes Cairo's pending drawing, so that a later SetPixel writes over the text and not under
  // it.
  cairo_surface_flush(Raster().Surface.get());
  gtk_widget_queue_draw(widget);
}
