// Inside the platform only: the toolkit objects behind our controls and forms.
#pragma once

#include <gtk/gtk.h>

#include <functional>

// Holds its own reference to the widget for as long as the control lives; the
// widget's parent holds another once the control is placed on a form.
struct TNativeControl {
  explicit TNativeControl(GtkWidget* Created) : Widget(Created) {
    g_object_ref_sink(Widget);
  }
  ~TNativeControl() { g_object_unref(Widget); }
  TNativeControl(const TNativeControl&) = delete;
  TNativeControl& operator=(const TNativeControl&) = delete;

  GtkWidget* const Widget;
};

// Runs Handler and hands any exception to the application's error report:
// an exception must never unwind through the toolkit's C frames.
void RunGuarded(const std::function<void()>& Handler);
