// Running a shell command from a test and reading what it printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Text in single quotes for the shell (the tests' paths hold none).
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The lines a shell command printed on standard output, without their
// newlines; the command must start and succeed.
inline std::vector<std::string> OutputLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;)
    if (c == '\n')
      lines.push_back(std::move(line)), line.clear();
    else
      line += static_cast<char>(c);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return lines;
}
