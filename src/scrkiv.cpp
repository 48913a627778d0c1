// scrkiv: shows a ZX Spectrum screen file in a small window.
#include "forms.h"
#include "unit1.h"

int main(int argc, char** argv) {
  InitializePlatform(argc, argv);
  RequireDerivedFormResource = true;
  Application.Initialize();
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
