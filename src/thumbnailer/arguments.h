// The thumbnailer's command line: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT.
#pragma once

#include <optional>
#include <string>

namespace thumbnailer {

inline constexpr int kDefaultSize = 256, kLargestSize = 4096;

struct TArguments {
  int Size = kDefaultSize;
  std::string Input, Output;
};

// The arguments, or nothing when they are not the program's usage.
std::optional<TArguments> Parse(int argc, char** argv);
// Says the usage on standard error.
void Usage();

}  // namespace thumbnailer
