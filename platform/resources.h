// Stored layouts of window classes: what a form looks like and which of its
// handlers its events call, held as data and looked up by the class's name
// when a form is created.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct TComponentResource {
  std::string_view Name;       // the form's field that receives the component
  std::string_view ClassName;  // must match the field's class
  int Left, Top, Width, Height;
  std::string_view Caption = {};  // empty: the control's default
  std::string_view OnClick = {};  // name of the form's handler; empty: none
  int TabOrder = -1;              // place among the tab stops, the lowest holding the
                                  // focus first; -1: the control never takes the focus
};

struct TFormResource {
  int Left, Top;  // screen position
  int Width, Height;
  int ClientWidth, ClientHeight;
  std::string_view Caption;
  std::string_view OnCreate = {};  // name of the form's handler; empty: none
  std::span<const TComponentResource> Components = {};
};

// Raised when a form class has no stored layout, or the layout names a
// field, class or handler that the form does not have.
class EResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// When true, creating a form whose class has no stored layout is an error;
// when false such a form comes up empty.
extern bool RequireDerivedFormResource;

// Makes Resource the stored layout of the class named Name (upper case, as
// "TFORM1"). Call from a static initialiser in the form's own module.
void RegisterFormResource(std::string_view Name, const TFormResource& Resource);

// The layout stored for the class ClassName, matched without regard to case;
// nullptr when there is none.
const TFormResource* FindFormResource(std::string_view ClassName);

// The layout for a new form of class ClassName. Without one, throws
// EResNotFound when RequireDerivedFormResource is set, else gives nullptr.
const TFormResource* FormResourceFor(std::string_view ClassName);

// Registers a layout when the module that holds it is loaded.
struct TFormResourceRegistration {
  TFormResourceRegistration(std::string_view Name, const TFormResource& Resource) {
    RegisterFormResource(Name, Resource);
  }
};
