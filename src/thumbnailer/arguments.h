// The thumbnailer's command line: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT.
#pragma once

#include <optional>
#include <string>

#include "thumbnailer_limits.h"

namespace thumbnailer {

struct TArguments {
  int Size = limits::kDefaultSize;
  std::string Input, Output;
};

// The arguments, or nothing when they are not the program's usage.
std::optional<TArguments> Parse(int argc, char** argv);
// Says the usage on standard error.
void Usage();

}  // namespace thumbnailer
