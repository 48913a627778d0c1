#include <string>

#include "controls.h"
#include "native.h"

namespace {

void Clicked(GtkButton*, gpointer Button) {
  auto& button = *static_cast<TButton*>(Button);
  if (button.OnClick) RunGuarded([&] { button.OnClick(button); });
}

}  // namespace

TButton::TButton() : TControl(std::make_unique<TNativeControl>(gtk_button_new())) {
  g_signal_connect(Native().Widget, "clicked", G_CALLBACK(Clicked), this);
}

void TButton::SetCaption(std::string_view Caption) {
  gtk_button_set_label(GTK_BUTTON(Native().Widget), std::string(Caption).c_str());
}
