/*
 * Turns the command line into a size and two file names, or nothing when it does not fit the
 * usage. Parse walks the arguments once, and SizeOf checks the number after -s.
 */
#include "arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace thumbnailer {
namespace {

std::optional<int> SizeOf(const char* Text) {
  char* end = nullptr;
  // strtol tells of overflow through errno but never clears it, so an old error would refuse a
  // good size.
  errno = 0;
  const long size = std::strtol(Text, &end, 10);
  if (errno != 0 || end == Text || *end != '\0' || size < 1 ||
      size > limits::kLargestSize)
    return std::nullopt;
  return static_cast<int>(size);
}

}  // namespace

std::optional<TArguments> Parse(int argc, char** argv) {
  TArguments arguments;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A closing -s without a value falls to the dash test below and is refused.
    if (argument == "-s" && i + 1 < argc) {
      const auto size = SizeOf(argv[++i]);
      if (!size) return std::nullopt;
      arguments.Size = *size;
    } else if (argument == "--") {
      files.insert(files.end(), argv + i + 1, argv + argc);
      break;
    } else if (argument.size() > 1 && argument.front() == '-') {
      return std::nullopt;
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2) return std::nullopt;
  arguments.Input = files[0];
  arguments.Output = files[1];
  return arguments;
}

void Usage() { std::fputs("usage: scrkiv-thumbnailer [-s SIZE] INPUT OUTPUT\n", stderr); }

}  // namespace thumbnailer
