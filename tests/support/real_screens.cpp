#include "support/real_screens.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/plus3dos.h"

namespace real {
namespace {

const std::string kVariants = SCRKIV_SHARED_DIR "/corpus/variants";

std::vector<std::uint8_t> BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The corpus's files from its MANIFEST.tsv (file, size, ...), each checked
// against the size it states so that a changed corpus is noticed.
std::vector<Screen> Listed(bool wantScreens) {
  std::ifstream manifest(kVariants + "/MANIFEST.tsv");
  std::vector<Screen> screens;
  if (!manifest) return screens;
  std::string line;
  std::getline(manifest, line);  // the column names
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, size;
    if (!std::getline(fields, name, '\t') || !std::getline(fields, size, '\t')) continue;
    const bool isScreen = name.rfind("not-a-screen/", 0) != 0;
    if (isScreen != wantScreens) continue;
    Screen screen{name, kVariants + "/" + name, BytesOf(kVariants + "/" + name)};
    if (screen.file.size() != std::stoul(size))
      throw std::runtime_error(name + ": not the size MANIFEST.tsv states");
    screen.start = screen.file.size() > 128 && plus3dos::Signed(screen.file) ? 128 : 0;
    screens.push_back(std::move(screen));
  }
  return screens;
}

}  // namespace

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = Listed(true);
  return screens;
}

const std::vector<Screen>& NotScreens() {
  static const std::vector<Screen> files = Listed(false);
  return files;
}

std::string Absent() {
  return "the real screen files are not tested: " + kVariants +
         "/MANIFEST.tsv is absent (the corpus sits beside the project in CI)";
}

}  // namespace real
