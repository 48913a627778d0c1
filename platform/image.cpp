#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>

#include "controls.h"
#include "fonts.h"
#include "look.h"
#include "native.h"
#include "owned.h"

// The off-screen raster: a Cairo RGB24 image surface, whose pixels are
// 0x00RRGGBB words. Pixels are stored straight into its buffer, so Cairo is
// told the buffer changed before it reads or draws on it.
struct TImage::TCairoRaster {
  TCairoRaster(int Width, int Height)
      : Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height)) {
    cairo_surface_flush(Surface.get());  // a new image surface is cleared: all black
  }

  cairo_surface_t* ForCairo() const {
    cairo_surface_mark_dirty(Surface.get());
    return Surface.get();
  }

  TOwned<cairo_surface_t, cairo_surface_destroy> Surface;
};

namespace {

using TCairo = TOwned<cairo_t, cairo_destroy>;

gboolean Exposed(GtkWidget* Widget, GdkEventExpose* Event, gpointer Raster) {
  const TCairo cr(gdk_cairo_create(gtk_widget_get_window(Widget)));
  gdk_cairo_region(cr.get(), Event->region);
  cairo_clip(cr.get());
  cairo_set_source_surface(cr.get(),
                           static_cast<TImage::TCairoRaster*>(Raster)->ForCairo(), 0, 0);
  cairo_paint(cr.get());
  return TRUE;
}

}  // namespace

TImage::TImage() : TControl(std::make_unique<TNativeControl>(gtk_drawing_area_new())) {}

TImage::~TImage() = default;

TDrawingSurface::TRaster TImage::CreateRaster() {
  cairoRaster_ = std::make_unique<TCairoRaster>(Width(), Height());
  g_signal_connect(Native().Widget, "expose-event", G_CALLBACK(Exposed),
                   cairoRaster_.get());
  cairo_surface_t* surface = cairoRaster_->Surface.get();
  return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
          cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
          cairo_image_surface_get_stride(surface) / 4};
}

namespace {

// Grey antialiasing and fixed hinting whatever the desktop asks for: subpixel
// colour fringes would put colours into a black-on-white line.
void UseFixedFontOptions(PangoContext* Context) {
  const TOwned<cairo_font_options_t, cairo_font_options_destroy> options(
      cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(Context, options.get());
}

}  // namespace

void TImage::TextOut(int X, int Y, std::string_view Text) {
  EnsureRaster();
  GtkWidget* widget = Native().Widget;
  {
    const TCairo cr(cairo_create(cairoRaster_->ForCairo()));
    const TOwned<PangoLayout, g_object_unref> layout(pango_cairo_create_layout(cr.get()));
    UseFixedFontOptions(pango_layout_get_context(layout.get()));
    pango_layout_set_font_description(layout.get(),
                                      DefaultFaceAtPixels(kTextPixelSize).get());
    pango_layout_set_text(layout.get(), Text.data(), static_cast<int>(Text.size()));
    pango_cairo_update_layout(cr.get(), layout.get());
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_rectangle(cr.get(), X, Y, width, height);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_move_to(cr.get(), X, Y);
    pango_cairo_show_layout(cr.get(), layout.get());
  }  // drawn: the context and layout go before Cairo is told the pixels changed
  cairo_surface_flush(cairoRaster_->Surface.get());
  gtk_widget_queue_draw(widget);
}
