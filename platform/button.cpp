#include <algorithm>
#include <string>

#include "controls.h"
#include "fonts.h"
#include "look.h"
#include "native.h"

namespace {

void Clicked(GtkButton*, gpointer Button) {
  auto& button = *static_cast<TButton*>(Button);
  if (button.OnClick) RunGuarded([&] { button.OnClick(button); });
}

// Some themes pad a button's inside so much that a caption of the button's
// stored height gets less height than it needs and is cut: in Adwaita the
// dots of both i's of "Eixir" are lost at any font size or dpi. The caption then
// gets the whole height inside the theme's frame, centred; its width and the
// theme's own drawing of frame, colours and focus stay as they are.
void GiveCaptionItsHeight(GtkWidget* Button, GtkAllocation* Allocation, gpointer) {
  GtkWidget* caption = gtk_bin_get_child(GTK_BIN(Button));
  if (!caption || !gtk_widget_get_visible(caption)) return;
  GtkRequisition wanted;
  gtk_widget_get_child_requisition(caption, &wanted);
  GtkAllocation given;
  gtk_widget_get_allocation(caption, &given);
  const int frame = gtk_widget_get_style(Button)->ythickness;
  const int room = Allocation->height - 2 * frame;
  if (given.height >= wanted.height || room <= given.height) return;
  given.height = std::min(wanted.height, room);
  given.y = Allocation->y + (Allocation->height - given.height) / 2;
  gtk_widget_size_allocate(caption, &given);
}

}  // namespace

TButton::TButton() : TControl(std::make_unique<TNativeControl>(gtk_button_new())) {
  // A tab stop only when the layout gives it a tab order.
  gtk_widget_set_can_focus(Native().Widget, FALSE);
  g_signal_connect(Native().Widget, "clicked", G_CALLBACK(Clicked), this);
  g_signal_connect_after(Native().Widget, "size-allocate",
                         G_CALLBACK(GiveCaptionItsHeight), nullptr);
}

void TButton::SetCaption(std::string_view Caption) {
  GtkButton* button = GTK_BUTTON(Native().Widget);
  gtk_button_set_label(button, std::string(Caption).c_str());
  gtk_widget_modify_font(gtk_bin_get_child(GTK_BIN(button)),
                         DefaultFaceAtPixels(kCaptionPixelSize).get());
}
