/*
 * Keeps one table from upper-cased class name to layout address. Registering and looking up both
 * fold the name through UpperCase, so "TForm1" finds what "TFORM1" stored.
 */
#include "resources.h"

#include <algorithm>
#include <cctype>
#include <map>

bool RequireDerivedFormResource = false;

namespace {

std::string UpperCase(std::string_view Text) {
  std::string upper(Text);
  // Taking unsigned char keeps bytes above 127 from reaching toupper as negative values, which is
  // undefined.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// Built on first use, so that registrations from other modules' static
// initialisers never meet an unconstructed map.
std::map<std::string, const TFormResource*, std::less<>>& Registry() {
  static std::map<std::string, const TFormResource*, std::less<>> registry;
  return registry;
}

}  // namespace

void RegisterFormResource(std::string_view Name, const TFormResource& Resource) {
  // Stores only the address, so Resource must outlive later lookups; registering a name again
  // replaces its earlier layout.
  Registry()[UpperCase(Name)] = &Resource;
}

const TFormResource* FindFormResource(std::string_view ClassName) {
  const auto found = Registry().find(UpperCase(ClassName));
  return found == Registry().end() ? nullptr : found->second;
}

const TFormResource* FormResourceFor(std::string_view ClassName) {
  const TFormResource* resource = FindFormResource(ClassName);
  if (!resource && RequireDerivedFormResource)
    throw EResNotFound("Form resource " + UpperCase(ClassName) + " not found");
  return resource;
}
