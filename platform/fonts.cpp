#include "fonts.h"

#include <gtk/gtk.h>

TFontDescription DefaultFaceAtPixels(int PixelSize) {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  TFontDescription font(pango_font_description_from_string(name ? name : "Sans"));
  g_free(name);
  // Only the face is the user's: the size is ours and the style plain.
  const char* family = pango_font_description_get_family(font.get());
  TFontDescription face(pango_font_description_new());
  pango_font_description_set_family(face.get(), family ? family : "Sans");
  pango_font_description_set_absolute_size(face.get(), PixelSize * PANGO_SCALE);
  return face;
}
