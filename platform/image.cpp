#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>

#include "controls.h"
#include "fonts.h"
#include "look.h"
#include "native.h"

// The off-screen raster: a Cairo RGB24 image surface, whose pixels are
// 0x00RRGGBB words. Pixels are stored straight into its buffer, so Cairo is
// told the buffer changed before it reads or draws on it.
struct TImage::TCairoRaster {
  struct Destroy {
    void operator()(cairo_surface_t* Surface) const { cairo_surface_destroy(Surface); }
  };

  TCairoRaster(int Width, int Height)
      : Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height)) {
    cairo_surface_flush(Surface.get());  // a new image surface is cleared: all black
  }

  cairo_surface_t* ForCairo() const {
    cairo_surface_mark_dirty(Surface.get());
    return Surface.get();
  }

  std::unique_ptr<cairo_surface_t, Destroy> Surface;
};

namespace {

gboolean Exposed(GtkWidget* Widget, GdkEventExpose* Event, gpointer Raster) {
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(Widget));
  gdk_cairo_region(cr, Event->region);
  cairo_clip(cr);
  cairo_set_source_surface(cr, static_cast<TImage::TCairoRaster*>(Raster)->ForCairo(), 0,
                           0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

}  // namespace

TImage::TImage() : TControl(std::make_unique<TNativeControl>(gtk_drawing_area_new())) {}

TImage::~TImage() = default;

TDrawingSurface::TRaster TImage::CreateRaster() {
  CairoRaster = std::make_unique<TCairoRaster>(Width(), Height());
  g_signal_connect(Native().Widget, "expose-event", G_CALLBACK(Exposed),
                   CairoRaster.get());
  cairo_surface_t* surface = CairoRaster->Surface.get();
  return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
          cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
          cairo_image_surface_get_stride(surface) / 4};
}

namespace {

// Grey antialiasing and fixed hinting whatever the desktop asks for: subpixel
// colour fringes would put colours into a black-on-white line.
void UseFixedFontOptions(PangoContext* Context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(Context, options);
  cairo_font_options_destroy(options);
}

}  // namespace

void TImage::TextOut(int X, int Y, std::string_view Text) {
  EnsureRaster();
  GtkWidget* widget = Native().Widget;
  cairo_t* cr = cairo_create(CairoRaster->ForCairo());
  PangoLayout* layout = pango_cairo_create_layout(cr);
  UseFixedFontOptions(pango_layout_get_context(layout));
  pango_layout_set_font_description(layout, DefaultFaceAtPixels(kTextPixelSize).get());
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
  cairo_surface_flush(CairoRaster->Surface.get());
  gtk_widget_queue_draw(widget);
}
