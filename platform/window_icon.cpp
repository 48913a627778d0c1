#include "window_icon.h"

#include <memory>
#include <vector>

namespace {

// Writes _NET_WM_ICON from the compiled-in RGBA images: width, height, then
// one 0xAARRGGBB word a pixel, for each image. The whole property goes in one
// change: a window manager may read it at any moment, and one that finds half
// an icon puts its own in its place.
void WriteIconProperty(GdkWindow* Window, const TIconResource& Icon) {
  std::size_t words = 0;
  for (const TIconImage& image : Icon)
    words +=
        2 + static_cast<std::size_t>(image.Size) * static_cast<std::size_t>(image.Size);
  std::vector<gulong> property;  // format 32 properties travel as longs in Xlib
  property.reserve(words);
  for (const TIconImage& image : Icon) {
    property.push_back(static_cast<gulong>(image.Size));
    property.push_back(static_cast<gulong>(image.Size));
    const unsigned char* rgba = image.Rgba;
    for (int pixel = 0; pixel < image.Size * image.Size; ++pixel, rgba += 4)
      property.push_back(gulong{rgba[3]} << 24 | gulong{rgba[0]} << 16 |
                         gulong{rgba[1]} << 8 | rgba[2]);
  }
  gdk_property_change(Window, gdk_atom_intern_static_string("_NET_WM_ICON"),
                      gdk_atom_intern_static_string("CARDINAL"), 32,
                      GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(property.data()),
                      static_cast<gint>(property.size()));
}

// The window (referenced while the idle call is pending) and its icon.
struct TPendingIcon {
  GtkWidget* Window;
  const TIconResource* Icon;
};

gboolean SetIconWhenIdle(gpointer Pending) {
  const auto* pending = static_cast<TPendingIcon*>(Pending);
  if (GdkWindow* window = gtk_widget_get_window(pending->Window))
    WriteIconProperty(window, *pending->Icon);
  return FALSE;
}

void ForgetPendingIcon(gpointer Pending) {
  std::unique_ptr<TPendingIcon> pending(static_cast<TPendingIcon*>(Pending));
  g_object_unref(pending->Window);
}

gboolean FirstPaintDone(GtkWidget* Window, GdkEventExpose*, gpointer Icon) {
  g_signal_handlers_disconnect_by_func(Window, reinterpret_cast<gpointer>(FirstPaintDone),
                                       Icon);
  auto pending = std::make_unique<TPendingIcon>(GTK_WIDGET(g_object_ref(Window)),
                                                static_cast<const TIconResource*>(Icon));
  // Low priority: after the picture has been drawn and sent to the server.
  g_idle_add_full(G_PRIORITY_LOW, SetIconWhenIdle, pending.release(), ForgetPendingIcon);
  return FALSE;
}

}  // namespace

// Nothing is allocated until the first paint, so a window closed before it
// leaves nothing behind.
void SetIconAfterFirstPaint(GtkWidget* Window, const TIconResource& Icon) {
  g_signal_connect_after(Window, "expose-event", G_CALLBACK(FirstPaintDone),
                         const_cast<TIconResource*>(&Icon));
}
