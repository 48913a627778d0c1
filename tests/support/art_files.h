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
#include <string>
#include <string_view>
#include <vector>

#include "pictures.h"
#include "support/screen_formula.h"

namespace art {

struct File {
  std::string name;
  pictures::TFormat format;
  std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> Signed(std::string_view Header, std::size_t Size,
                                        unsigned Seed) {
  auto bytes = formula::PseudoRandomBytes(Size, Seed);
  std::copy(Header.begin(), Header.end(), bytes.begin());
  return bytes;
}

inline std::vector<File> OneOfEach() {
  using pictures::TFormat;
  std::vector<File> files;
  unsigned seed = 80;
  for (const auto& [name, format, size] :
       std::initializer_list<std::tuple<const char*, TFormat, std::size_t>>{
           {"picture.gsc", TFormat::Gigascreen, 13824},
           {"picture.mlt", TFormat::Multicolour1, 12288},
           {"picture.mc", TFormat::Multicolour1Rows, 12288},
           {"picture.ifl", TFormat::Multicolour2, 9216},
           {"picture.mc4", TFormat::Multicolour4, 7680},
           {"picture.bsc", TFormat::BorderScreen, 11136},
           {"picture.bmc4", TFormat::BorderMulticolour4, 11904},
           {"picture.3", TFormat::Tricolour, 18432},
           {"picture.atr", TFormat::Attributes, 768},
           {"picture.hlr", TFormat::LowResGigascreen, 1628},
           {"picture.hrg", TFormat::TimexHiResGigascreen, 24578},
           {"picture.nxi", TFormat::NextImage, 49664},
           {"picture.sl2", TFormat::NextLayer2, 49152},
       })
    files.push_back({name, format, formula::PseudoRandomBytes(size, seed++)});
  // MultiArtist 8 x 2; a CHR$ of 32 x 24 cells, two screens; a .bsp of two
  // screens with borders of one colour each (flags 0x80, colours 2 and 5).
  files.push_back({"picture.mg2", TFormat::MultiArtist,
                   Signed(std::string_view("MGH\x01\x02", 5), 18688, seed++)});
  files.push_back(
      {"picture.ch$", TFormat::Characters,
       Signed(std::string_view("chr$\x20\x18\x12", 7), 7 + 768 * 18, seed++)});
  files.push_back(
      {"picture.bsp", TFormat::TrefiBorderScreen,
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
    const auto format = pictures::FormatNamed(name);
    if (!format || !Keep(name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({name, *format, {std::istreambuf_iterator<char>(in), {}}});
  }
  return files;
}

}  // namespace art
