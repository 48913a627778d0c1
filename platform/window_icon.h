// Inside the platform only: giving a top-level window the application's icon.
#pragma once

#include <gtk/gtk.h>

#include "icon.h"

// Sets the window's _NET_WM_ICON to every image of Icon once the window has
// been painted for the first time: the icon is no part of the first picture,
// and its 90,000-odd words would otherwise travel to the X server before it.
void SetIconAfterFirstPaint(GtkWidget* Window, const TIconResource& Icon);
