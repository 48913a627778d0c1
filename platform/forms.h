// Forms (top-level windows built from a stored layout) and the application
// object that creates them, reports their errors and runs the event loop.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls.h"
#include "icon.h"
#include "resources.h"

struct TNativeForm;

class TForm : public TObject {
 public:
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // The class's name; its stored layout is registered under it in upper case.
  virtual std::string_view ClassName() const = 0;
  void Show();

  TNotifyEvent OnCreate;

 protected:
  TForm();
  // How the stored layout's names reach this form's members: the component
  // field called Name, or the handler method called Name (empty if none).
  virtual TControl* FieldAddress(std::string_view Name) = 0;
  virtual TNotifyEvent MethodAddress(std::string_view Name) = 0;

 private:
  friend class TApplication;
  void LoadLayout(const TFormResource& Resource);
  void PlaceComponent(const TComponentResource& Resource);
  void CloseEndsEventLoop();

  std::unique_ptr<TNativeForm> nativeForm_;
  // The tab stop first in the layout's tab order: it has the keyboard focus
  // when the form is shown.
  TControl* activeControl_ = nullptr;
  int activeTabOrder_ = 0;
};

// Starts the toolkit and takes its own options (--display, --name, --class,
// --sync, ...) out of the command line, and a "--" that follows them; the
// toolkit ends the process with its own message when no display can be opened.
void InitializePlatform(int& argc, char**& argv);
// The command line left after the toolkit took its options; ParamStr(0) is
// the program, and an Index past the end gives "".
int ParamCount();
std::string ParamStr(int Index);
// Ends the process at once with ExitCode; exit handlers still run.
[[noreturn]] void Halt(int ExitCode);

class TApplication {
 public:
  // Takes MAINICON as the icon of every window it shows.
  void Initialize();

  // Creates a form of class TFormClass, points Reference at it, applies its
  // stored layout and runs its OnCreate handler; the first form created
  // becomes the main form.
  template <class TFormClass>
  void CreateForm(TFormClass*& Reference) {
    auto form = std::make_unique<TFormClass>();
    Reference = form.get();
    AddForm(std::move(form));
  }

  // Shows the main form and dispatches events until it is closed.
  void Run();

  // The standard error report: a dialog with the error's text and code, and
  // OK (go on) or Abort (end the program at once, status 0).
  void HandleException(std::exception_ptr Error);

 private:
  friend class TForm;
  void AddForm(std::unique_ptr<TForm> Form);

  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  const TIconResource* icon_ = nullptr;
};

extern TApplication Application;
