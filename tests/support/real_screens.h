// Real screen files in the layouts people keep as .scr, read from the
// shared corpus beside the project (../shared/corpus/variants), which CI
// has and a clone alone does not. None of them is copied into the project.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace real {

struct Screen {
  std::string name;                // its path under variants/, for messages
  std::string path;                // where to open it
  std::vector<std::uint8_t> file;  // all its bytes
  std::size_t start = 0;           // where the screen starts: 128 behind a +3DOS header

  std::span<const std::uint8_t> ScreenBytes() const {
    return std::span(file).subspan(start);
  }
};

// Every screen the corpus lists (the ones in not-a-screen/ left out), or
// none when the corpus is absent.
const std::vector<Screen>& Screens();

// The files the corpus lists as not a screen at all.
const std::vector<Screen>& NotScreens();

// What a test says when it skips for want of the corpus.
std::string Absent();

// Real tapes, snapshots and disk images (../shared/corpus/containers), each
// with the screen it holds (its NAME.expected.scr) or none: a file without
// one, or another system's file that shares the extension.
struct Container {
  std::string name;                  // its path under containers/
  std::string path;                  // where to open it
  std::vector<std::uint8_t> file;    // all its bytes
  std::string expected;              // "screen", "none" or "not-this-format"
  std::vector<std::uint8_t> screen;  // the expected screen, when it has one
  // For a tape whose screen only a running Spectrum shows, that screen (its
  // NAME.loaded.scr), when the corpus knows it.
  std::vector<std::uint8_t> loaded;
};
const std::vector<Container>& Containers();

// The path of a file of the shared corpus by its path under corpus/, or ""
// when the corpus is absent.
std::string CorpusFile(const std::string& name);
std::string ContainersAbsent();

}  // namespace real

#define SKIP_WITHOUT_REAL_CONTAINERS()                                        \
  do {                                                                        \
    if (real::Containers().empty()) GTEST_SKIP() << real::ContainersAbsent(); \
  } while (false)

// Skips the test, saying why, when the corpus is not beside the project.
#define SKIP_WITHOUT_REAL_SCREENS()                              \
  do {                                                           \
    if (real::Screens().empty()) GTEST_SKIP() << real::Absent(); \
  } while (false)
