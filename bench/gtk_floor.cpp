// The toolkit's floor for the first-paint benchmark: a bare GTK 2 program
// that shows a 256 x 192 PNG in the viewer's window layout (picture at (8, 8)
// of a 273 x 240 client area, a 162 x 26 "Eixir" button at (56, 208)) and
// nothing else: no icon, no decoding of its own.
// Usage: gtk_floor PICTURE.png
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) return 2;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "ScrKIV");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 273, 240);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  GtkWidget* image = gtk_image_new_from_file(argv[1]);
  gtk_widget_set_size_request(image, 256, 192);
  gtk_fixed_put(GTK_FIXED(fixed), image, 8, 8);
  GtkWidget* button = gtk_button_new_with_label("Eixir");
  gtk_widget_set_size_request(button, 162, 26);
  g_signal_connect(button, "clicked", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_fixed_put(GTK_FIXED(fixed), button, 56, 208);
  gtk_widget_grab_focus(button);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
