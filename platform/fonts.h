// Inside the platform only: fonts sized in pixels. The window's layout is
// fixed in pixels, so its texts are too: the same whatever the screen's dpi
// or the user's font size.
#pragma once

#include <pango/pango.h>

#include "owned.h"

using TFontDescription = TOwned<PangoFontDescription, pango_font_description_free>;

// The face of the user's default font (the toolkit's gtk-font-name), at
// PixelSize pixels.
TFontDescription DefaultFaceAtPixels(int PixelSize);
