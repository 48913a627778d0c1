// The main window: the picture, and the button that ends the program.
#pragma once

#include "forms.h"

class TForm1 final : public TForm {
 public:
  std::string_view ClassName() const override { return "TForm1"; }

  TButton Eixir;
  TImage Image1;

  // Runs once while the window is created, before it is first shown: paints
  // the screen file named by the first argument, or the usage line.
  void FormCreate(TObject& Sender);
  // Ends the program at once with status 0.
  void EixirClick(TObject& Sender);

 protected:
  TControl* FieldAddress(std::string_view Name) override;
  TNotifyEvent MethodAddress(std::string_view Name) override;
};

extern TForm1* Form1;
