/*
 * Renders a line of text off screen with Pango on a Cairo raster and returns the pixels, either as
 * a finished colour picture or as ink coverage alone. Both results take their layout from one
 * shared helper and differ in hinting, surface format and surroundings. Drawing is ended and
 * flushed before the raster's memory is read, and the rows are copied out before the surface that
 * owns them is destroyed.
 */
#include "support/expected_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <utility>

namespace e2e {
namespace {

// A layout of Text in "Sans" at PixelSize pixels on cr, with grey
// antialiasing, the given hinting and hinted metrics.
PangoLayout* SansLayout(cairo_t* cr, const std::string& Text, int PixelSize,
                        cairo_hint_style_t Hinting) {
  // The caller owns the returned layout and must unref it.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, Hinting);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  // An absolute size is in Pango units per pixel and ignores the screen's resolution: 12 pixels
  // become 12 * 1024 = 12288.
  pango_font_description_set_absolute_size(font, PixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, Text.c_str(), -1);
  return layout;
}

// The logical size of Text in "Sans" at PixelSize pixels.
std::pair<int, int> LogicalSize(const std::string& Text, int PixelSize) {
  // Measures without a Cairo surface, since the caller needs the size before it can create one.
  // The default font map belongs to Pango, so only the context and layout are released below.
  PangoFontMap* fonts = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(fonts);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(font, PixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, Text.c_str(), -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  g_object_unref(context);
  return {width, height};
}

}  // namespace

Picture ExpectedTextPicture(const std::string& Text) {
  constexpr int kWidth = 256, kHeight = 192, kBandLeft = 25, kBandTop = 70;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);

  // As the image control draws its lines.
  PangoLayout* layout = SansLayout(cr, Text, 12, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_update_layout(cr, layout);

  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The band follows the measured logical size, so it grows and shrinks with Text.
  cairo_rectangle(cr, kBandLeft, kBandTop, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, kBandLeft, kBandTop);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  Picture picture{kWidth, kHeight, {}};
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The stride counts bytes, so it is applied before the cast to 32-bit pixels. RGB24 leaves the
  // top byte undefined; the mask clears it so that colours compare exactly. Pixel (25, 70) lands
  // at index 70 * 256 + 25 = 17945.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.rgb.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] &
                            0xFFFFFF);
  cairo_surface_destroy(surface);
  return picture;
}

TextCoverage CoverageOfText(const std::string& Text, int PixelSize) {
  const auto [width, height] = LogicalSize(Text, PixelSize);
  // Ink may stand out of the logical box (the arm of an "r" does).
  constexpr int kMargin = 3;
  // A 35 x 15 text gives a 41 x 21 grid.
  TextCoverage coverage{width + 2 * kMargin, height + 2 * kMargin, kMargin, {}};
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, coverage.width, coverage.height);
  cairo_t* cr = cairo_create(surface);
  // The new surface starts at zero and the default source is opaque, so alpha alone records the
  // ink.
  cairo_move_to(cr, kMargin, kMargin);
  // What cairo gives a toolkit's text on an X server without Xft settings:
  // full hinting.
  PangoLayout* layout = SansLayout(cr, Text, PixelSize, CAIRO_HINT_STYLE_FULL);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo pads rows to four bytes, 44 for a width of 41; dropping the padding keeps At's y * width
  // + x valid.
  for (int y = 0; y < coverage.height; ++y)
    coverage.alpha.insert(coverage.alpha.end(), data + y * stride,
                          data + y * stride + coverage.width);
  cairo_surface_destroy(surface);
  return coverage;
}

}  // namespace e2e
