/*
 * Owns a control's native widget and passes the bounds set on it to the toolkit.
 */
#include "controls.h"
#include "native.h"

TControl::TControl(std::unique_ptr<TNativeControl> Control)
    : nativeControl_(std::move(Control)) {}

// Defined here because unique_ptr needs the complete TNativeControl to delete it.
TControl::~TControl() = default;

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  left_ = Left;
  top_ = Top;
  width_ = Width;
  height_ = Height;
  gtk_widget_set_size_request(nativeControl_->Widget, Width, Height);
  GtkWidget* parent = gtk_widget_get_parent(nativeControl_->Widget);
  // With no parent yet, or one that isn't a GtkFixed, the position is only stored.
  if (GTK_IS_FIXED(parent))
    gtk_fixed_move(GTK_FIXED(parent), nativeControl_->Widget, Left, Top);
}
