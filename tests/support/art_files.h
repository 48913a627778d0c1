// One made file of each of the art scene's formats, named as the format is,
// for the programs that read them (the GdkPixbuf loaders, the Qt plugins):
// random bytes of the format's length, behind its header where it has one.
// What each should show is the pictures room's own picture of the bytes,
// which the room's tests pin to the formats' rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pictures.h"
#include "support/screen_formula.h"

namespace art {

// The art format whose row has Key; a key no row has is the test's fault.
inline const pictures::TFacts& Format(std::string_view Key) {
  const pictures::TFacts* format = pictures::FormatKeyed(Key);
  if (!format)
    throw std::invalid_argument("no art format has the key " + std::string(Key));
  return *format;
}

struct File {
  std::string name;
  const pictures::TFacts* format;
  std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> Signed(std::string_view Header, std::size_t Size,
                                        unsigned Seed) {
  auto bytes = formula::PseudoRandomBytes(Size, Seed);
  std::copy(Header.begin(), Header.end(), bytes.begin());
  return bytes;
}

inline std::vector<File> OneOfEach() {
  std::vector<File> files;
  unsigned seed = 80;
  for (const auto& [name, format, size] : std::initializer_list<
           std::tuple<const char*, const pictures::TFacts*, std::size_t>>{
           {"picture.gsc", &art::Format("gsc"), 13824},
           {"picture.mlt", &art::Format("mlt"), 12288},
           {"picture.mc", &art::Format("mc"), 12288},
           {"picture.ifl", &art::Format("ifl"), 9216},
           {"picture.mc4", &art::Format("mc4"), 7680},
           {"picture.bsc", &art::Format("bsc"), 11136},
           {"picture.bmc4", &art::Format("bmc4"), 11904},
           {"picture.3", &art::Format("3"), 18432},
           {"picture.atr", &art::Format("atr"), 768},
           {"picture.hlr", &art::Format("hlr"), 1628},
           {"picture.hrg", &art::Format("hrg"), 24578},
           {"picture.nxi", &art::Format("nxi"), 49664},
           {"picture.sl2", &art::Format("sl2"), 49152},
       })
    files.push_back({name, format, formula::PseudoRandomBytes(size, seed++)});
  // MultiArtist 8 x 2; a CHR$ of 32 x 24 cells, two screens; a .bsp of two
  // screens with borders of one colour each (flags 0x80, colours 2 and 5).
  files.push_back({"picture.mg2", &art::Format("mg"),
                   Signed(std::string_view("MGH\x01\x02", 5), 18688, seed++)});
  files.push_back(
      {"picture.ch$", &art::Format("chr"),
       Signed(std::string_view("chr$\x20\x18\x12", 7), 7 + 768 * 18, seed++)});
  files.push_back(
      {"picture.bsp", &art::Format("bsp"),
       Signed(std::string_view("bsp\x80\x00\x2a", 6), 70 + 2 * 6912, seed++)});
  return files;
}

// OneOfEach, then each of ZX-Art's examples in Folder that a format's name
// names and Keep takes; says so on standard output when the examples are
// absent.
template <typename TKeep>
std::vector<File> WithZxArtsExamples(const std::string& Folder, TKeep Keep) {
  auto files = OneOfEach();
  if (!std::filesystem::exists(Folder + "/MANIFEST.tsv")) {
    std::cout << "ZX-Art's examples are not tested: " << Folder
              << "/MANIFEST.tsv is absent\n";
    return files;
  }
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    const std::string name = entry.path().filename();
    const pictures::TFacts* format = pictures::FormatNamed(name);
    if (!format || !Keep(name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({name, format, {std::istreambuf_iterator<char>(in), {}}});
  }
  return files;
}

}  // namespace art
