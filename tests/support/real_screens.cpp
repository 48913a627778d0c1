/*
 * Reads two corpus manifests and the files they list into memory, and hands the tests references
 * to lists that are built on first use. Rows are read in order, and a listed file that cannot be
 * opened, or whose length differs from the manifest's, throws instead of being left out. A missing
 * manifest gives an empty list, which the skip macros in the header test for. The absence messages
 * name the same paths, so both follow the constants here.
 */
#include "support/real_screens.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/plus3dos.h"

namespace real {
namespace {

// The macro has to be a string literal, since it is joined to the next one at compile time.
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
    // A row without two tab-ended fields, such as a blank line, is passed over.
    if (!std::getline(fields, name, '\t') || !std::getline(fields, size, '\t')) continue;
    // Searching from position 0 only makes this a prefix test.
    const bool isScreen = name.rfind("not-a-screen/", 0) != 0;
    if (isScreen != wantScreens) continue;
    // Read after the filter, so a file of the other kind cannot make this list fail.
    Screen screen{name, kVariants + "/" + name, BytesOf(kVariants + "/" + name)};
    if (screen.file.size() != std::stoul(size))
      throw std::runtime_error(name + ": not the size MANIFEST.tsv states");
    // A signed file of 7040 bytes gives ScreenBytes() 6912 from offset 128; one of 128 or fewer
    // keeps 0, as subspan may not start past the end.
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

namespace {

const std::string kContainers = SCRKIV_SHARED_DIR "/corpus/containers";

// MANIFEST.tsv's columns: path, bytes, sha256, format, expected, how.
std::vector<Container> ListedContainers() {
  std::ifstream manifest(kContainers + "/MANIFEST.tsv");
  std::vector<Container> containers;
  if (!manifest) return containers;
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, size, sha, format, expected;
    // The sixth column is never read, so a row may end after the fifth.
    if (!std::getline(fields, name, '\t') || !std::getline(fields, size, '\t') ||
        !std::getline(fields, sha, '\t') || !std::getline(fields, format, '\t') ||
        !std::getline(fields, expected, '\t'))
      continue;
    Container container{
        name, kContainers + "/" + name, BytesOf(kContainers + "/" + name), expected, {},
        {}};
    if (container.file.size() != std::stoul(size))
      throw std::runtime_error(name + ": not the size MANIFEST.tsv states");
    // A row marked "screen" must have its picture, and BytesOf throws without it; the loaded one
    // is optional, hence the look before reading.
    if (expected == "screen")
      container.screen = BytesOf(container.path + ".expected.scr");
    if (std::filesystem::exists(container.path + ".loaded.scr"))
      container.loaded = BytesOf(container.path + ".loaded.scr");
    containers.push_back(std::move(container));
  }
  return containers;
}

}  // namespace

const std::vector<Container>& Containers() {
  static const std::vector<Container> containers = ListedContainers();
  return containers;
}

std::string CorpusFile(const std::string& name) {
  const std::string path = SCRKIV_SHARED_DIR "/corpus/" + name;
  // Opening it is the test, so a file that exists but cannot be read also gives "".
  return std::ifstream(path) ? path : "";
}

std::string ContainersAbsent() {
  return "the real tapes, snapshots and disks are not tested: " + kContainers +
         "/MANIFEST.tsv is absent (the corpus sits beside the project in CI)";
}

std::string Absent() {
  return "the real screen files are not tested: " + kVariants +
         "/MANIFEST.tsv is absent (the corpus sits beside the project in CI)";
}

}  // namespace real
