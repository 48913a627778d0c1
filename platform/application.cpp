#include <gdk/gdkkeysyms.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "forms.h"
#include "icon.h"
#include "look.h"
#include "native.h"
#include "owned.h"
#include "window_icon.h"

TApplication Application;

namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

struct TErrorText {
  std::string Message;
  std::string Detail;
};

TErrorText Describe(std::exception_ptr Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const std::system_error& error) {
    return {error.code().message() + ".", std::string(kReportCodeLabel) +
                                              std::to_string(error.code().value()) +
                                              " (" + error.what() + ")."};
  } catch (const std::exception& error) {
    return {error.what(), {}};
  } catch (...) {
    return {std::string(kReportUnknownError), {}};
  }
}

constexpr int kResponseAbort = 1;

// Every label's text under Widget, the buttons' among them, one per line, in
// the order shown.
void CollectLabels(GtkWidget* Widget, std::string& Text) {
  if (GTK_IS_LABEL(Widget) && gtk_widget_get_visible(Widget)) {
    if (!Text.empty()) Text += '\n';
    Text += gtk_label_get_text(GTK_LABEL(Widget));
  } else if (GTK_IS_CONTAINER(Widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(Widget));
    for (GList* child = children; child; child = child->next)
      CollectLabels(GTK_WIDGET(child->data), Text);
    g_list_free(children);
  }
}

// Ctrl+C copies the whole report, as the user sees it, to the clipboard, so
// that it can be pasted into a bug report.
gboolean CopyOnCtrlC(GtkWidget* Dialog, GdkEventKey* Key, gpointer) {
  if (!(Key->state & GDK_CONTROL_MASK) || gdk_keyval_to_lower(Key->keyval) != GDK_KEY_c)
    return FALSE;
  std::string text;
  CollectLabels(Dialog, text);
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                         static_cast<gint>(text.size()));
  return TRUE;
}

// True when the user chose Abort; OK, Escape and closing the dialog all go on.
// The report's own words are English whatever the locale (the toolkit's stock
// buttons would be translated, and half a report in another language reads
// worse than a whole one in English); the system's text for the error
// follows the locale.
bool ReportError(const TErrorText& Text, const TIconResource* Icon) {
  const TOwned<GtkWidget, gtk_widget_destroy> owned(
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_NONE, "%s", Text.Message.c_str()));
  GtkWidget* dialog = owned.get();
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kReportTitle).c_str());
  // While it is the program's only window, the taskbar must show it.
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  if (Icon) SetIconAfterFirstPaint(dialog, *Icon);
  const std::string detail =
      Text.Detail + (Text.Detail.empty() ? "" : "\n\n") + std::string(kReportAdvice);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), kReportAbortButton, kResponseAbort,
                         kReportOkButton, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(CopyOnCtrlC), nullptr);
  // Enter must mean OK, so OK rather than the first button holds the focus.
  gtk_widget_grab_focus(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
  return gtk_dialog_run(GTK_DIALOG(dialog)) == kResponseAbort;
}

}  // namespace

void InitializePlatform(int& argc, char**& argv) {
  gtk_init(&argc, &argv);
  Arguments().assign(argv, argv + argc);
  // After the toolkit's options, a first "--" ends the options: what follows
  // is taken as it stands, so that a file called "-x.scr" can be named.
  if (Arguments().size() > 1 && Arguments()[1] == "--")
    Arguments().erase(Arguments().begin() + 1);
}

int ParamCount() { return static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Arguments().size())) return {};
  return Arguments()[static_cast<std::size_t>(Index)];
}

void Halt(int ExitCode) { std::exit(ExitCode); }

void RunGuarded(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (...) {
    Application.HandleException(std::current_exception());
  }
}

// The icon is compiled in as ready pixels: nothing to read or decode here.
void TApplication::Initialize() { icon_ = &MAINICON; }

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
  TForm& form = *Form;
  forms_.push_back(std::move(Form));
  if (!mainForm_) {
    mainForm_ = &form;
    form.CloseEndsEventLoop();
  }
  RunGuarded([&] {
    if (const TFormResource* resource = FormResourceFor(form.ClassName()))
      form.LoadLayout(*resource);
    if (form.OnCreate) form.OnCreate(form);
  });
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  gtk_main();
}

void TApplication::HandleException(std::exception_ptr Error) {
  if (ReportError(Describe(Error), icon_)) Halt(0);
}
