/*
 * Keeps a control's bounds and passes them on to its toolkit widget.
 */
#include "controls.h"
#include "native.h"

TControl::TControl(std::unique_ptr<TNativeControl> Control)
    : NativeControl(std::move(Control)) {}

TControl::~TControl() = default;

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  BoundsLeft = Left;
  BoundsTop = Top;
  BoundsWidth = Width;
  BoundsHeight = Height;
  gtk_widget_set_size_request(NativeControl->Widget, Width, Height);
  // Before the widget is put into a GtkFixed, only its size reaches the toolkit.
  GtkWidget* parent = gtk_widget_get_parent(NativeControl->Widget);
  if (GTK_IS_FIXED(parent))
    gtk_fixed_move(GTK_FIXED(parent), NativeControl->Widget, Left, Top);
}
