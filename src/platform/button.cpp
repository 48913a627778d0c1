#include <string>

#include "controls.h"
#include "fonts.h"
#include "native.h"

namespace {

// The caption's size in pixels, whatever the user's font size or dpi: a
// little under the toolkit's default 10 points at 96 dpi, which Adwaita's
// padding cuts in a 26-pixel button; whole in the default, Adwaita,
// Clearlooks and Raleigh themes.
constexpr int kCaptionPixelSize = 13;

void Clicked(GtkButton*, gpointer Button) {
  auto& button = *static_cast<TButton*>(Button);
  if (button.OnClick) RunGuarded([&] { button.OnClick(button); });
}

}  // namespace

TButton::TButton() : TControl(std::make_unique<TNativeControl>(gtk_button_new())) {
  // A tab stop only when the layout gives it a tab order.
  gtk_widget_set_can_focus(Native().Widget, FALSE);
  g_signal_connect(Native().Widget, "clicked", G_CALLBACK(Clicked), this);
}

void TButton::SetCaption(std::string_view Caption) {
  GtkButton* button = GTK_BUTTON(Native().Widget);
  gtk_button_set_label(button, std::string(Caption).c_str());
  gtk_widget_modify_font(gtk_bin_get_child(GTK_BIN(button)),
                         DefaultFaceAtPixels(kCaptionPixelSize).get());
}
