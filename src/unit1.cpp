/*
 * Describes the main window as constant data and ties that data to the live form by name. The
 * table gives controls and handlers as strings; FieldAddress and MethodAddress turn those strings
 * into members of one TForm1, so a renamed entry must change in both places.
 */
#include "unit1.h"

#include <array>

#include "config.h"
#include "uscrkiv.h"

TForm1* Form1 = nullptr;

namespace {

// The window's stored layout. The picture sits at (8, 8) of the 273 x 240
// client area, 1:1; the button spans x 56-217 under it.
constexpr std::array<TComponentResource, 2> kTForm1Components = {{
    {.Name = "Eixir",
     .ClassName = "TButton",
     .Left = 56,
     .Top = 208,
     .Width = 162,
     .Height = 26,
     .Caption = "Eixir",
     .OnClick = "EixirClick",
     .TabOrder = 0},
    {.Name = "Image1",
     .ClassName = "TImage",
     .Left = 8,
     .Top = 8,
     .Width = 256,
     .Height = 192},
}};

// The picture ends at y = 8 + 192 = 200 and the button at 208 + 26 = 234, both inside the 240
// client rows.
constexpr TFormResource TFORM1 = {
    .Left = 1025,
    .Top = 375,
    .Width = 273,
    .Height = 240,
    .ClientWidth = 273,
    .ClientHeight = 240,
    .Caption = "ScrKIV",
    .OnCreate = "FormCreate",
    .Components = kTForm1Components,
};

const TFormResourceRegistration kRegisterTFORM1("TFORM1", TFORM1);

}  // namespace

TControl* TForm1::FieldAddress(std::string_view Name) {
  if (Name == "Eixir") return &Eixir;
  if (Name == "Image1") return &Image1;
  return nullptr;
}

// The returned handlers capture this, so they must not be called after the form is gone. An
// unknown name gives an empty event.
TNotifyEvent TForm1::MethodAddress(std::string_view Name) {
  if (Name == "FormCreate") return [this](TObject& Sender) { FormCreate(Sender); };
  if (Name == "EixirClick") return [this](TObject& Sender) { EixirClick(Sender); };
  return {};
}

void TForm1::FormCreate(TObject&) {
  // Arguments after the first are ignored.
  if (ParamCount() >= 1)
    SHOWSCRFILE(ParamStr(1), Image1);
  else
    Image1.TextOut(kMessageLeft, kMessageTop, kUsageText);
}

void TForm1::EixirClick(TObject&) { Halt(0); }
