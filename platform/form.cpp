/*
 * Builds a GTK window from a stored layout and shows it. LoadLayout sizes and places the window,
 * then hands each component to PlaceComponent, which finds the form's own control by name and puts
 * it in the container. That pass also picks the control that Show focuses, so the layout must be
 * loaded first.
 */
#include <string>

#include "forms.h"
#include "geometry.h"
#include "native.h"
#include "window_icon.h"

// The window and the fixed-position container that holds its controls; the
// container's size is the window's client size.
struct TNativeForm {
  TNativeForm() : Window(gtk_window_new(GTK_WINDOW_TOPLEVEL)), Fixed(gtk_fixed_new()) {
    // GTK drops its own reference to a toplevel when the window is destroyed; this one keeps the
    // pointer valid until the destructor.
    g_object_ref_sink(Window);
    gtk_container_add(GTK_CONTAINER(Window), Fixed);
  }
  ~TNativeForm() { g_object_unref(Window); }
  TNativeForm(const TNativeForm&) = delete;
  TNativeForm& operator=(const TNativeForm&) = delete;

  GtkWidget* const Window;
  GtkWidget* const Fixed;
};

TForm::TForm() : nativeForm_(std::make_unique<TNativeForm>()) {}

TForm::~TForm() = default;

void TForm::LoadLayout(const TFormResource& Resource) {
  GtkWindow* window = GTK_WINDOW(nativeForm_->Window);
  gtk_window_set_title(window, std::string(Resource.Caption).c_str());
  gtk_widget_set_size_request(nativeForm_->Fixed, Resource.ClientWidth,
                              Resource.ClientHeight);
  GdkScreen* screen = gtk_window_get_screen(window);
  // With Left 900, Width 300 and a 1024-pixel screen, min(900, 724) puts the window at X = 724.
  const TPoint at =
      FitOnScreen({Resource.Left, Resource.Top}, Resource.Width, Resource.Height,
                  gdk_screen_get_width(screen), gdk_screen_get_height(screen));
  gtk_window_move(window, at.X, at.Y);
  for (const TComponentResource& component : Resource.Components)
    PlaceComponent(component);
  if (!Resource.OnCreate.empty()) {
    OnCreate = MethodAddress(Resource.OnCreate);
    if (!OnCreate) throw EResNotFound("no handler " + std::string(Resource.OnCreate));
  }
}

void TForm::PlaceComponent(const TComponentResource& Resource) {
  const std::string name(Resource.Name);
  TControl* control = FieldAddress(Resource.Name);
  if (!control || control->ClassName() != Resource.ClassName)
    throw EResNotFound("no field " + name + " of class " +
                       std::string(Resource.ClassName));
  gtk_fixed_put(GTK_FIXED(nativeForm_->Fixed), control->Native().Widget, Resource.Left,
                Resource.Top);
  control->SetBounds(Resource.Left, Resource.Top, Resource.Width, Resource.Height);
  auto* button = dynamic_cast<TButton*>(control);
  // Past this check a caption or click name implies a button, so the uses below never meet null.
  if ((!Resource.Caption.empty() || !Resource.OnClick.empty()) && !button)
    throw EResNotFound(name + " has no caption or click event");
  if (!Resource.Caption.empty()) button->SetCaption(Resource.Caption);
  if (!Resource.OnClick.empty()) {
    button->OnClick = MethodAddress(Resource.OnClick);
    if (!button->OnClick)
      throw EResNotFound("no handler " + std::string(Resource.OnClick));
  }
  if (Resource.TabOrder >= 0) {
    gtk_widget_set_can_focus(control->Native().Widget, TRUE);
    // The null test admits the first tab stop, since no order here is below the initial 0. Ties
    // keep the earlier component: orders 2, 0, 0 pick the second.
    if (!activeControl_ || Resource.TabOrder < activeTabOrder_) {
      activeControl_ = control;
      activeTabOrder_ = Resource.TabOrder;
    }
  }
}

void TForm::Show() {
  if (activeControl_) gtk_widget_grab_focus(activeControl_->Native().Widget);
  // Connected before the window is shown, so that the first paint is not missed.
  if (Application.icon_) SetIconAfterFirstPaint(nativeForm_->Window, *Application.icon_);
  gtk_widget_show_all(nativeForm_->Window);
}

void TForm::CloseEndsEventLoop() {
  g_signal_connect(nativeForm_->Window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}
