// The files whose type a desktop must decide from a .scr name: screens of
// every kind, whatever their first bytes look like, are ours; a Windows
// screensaver, an executable that starts "MZ", is whatever the system calls
// an executable of the same bytes named .exe. The same table runs through
// GIO and through each Qt's QMimeDatabase, against the system's own MIME
// database with our package added to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_formula.h"

namespace types {

inline constexpr const char* kScreenType = "image/x-zx-spectrum-screen";

// A real screen whose top line starts 00 00 03 FF FF FF BF FF, which is a
// TGA header by the bytes.
inline std::vector<std::uint8_t> TgaLikeScreen() {
  auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 64);
  const std::uint8_t top[] = {0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xBF, 0xFF};
  std::copy(std::begin(top), std::end(top), bytes.begin());
  std::fill(bytes.begin() + 8, bytes.begin() + 32, 0xFF);
  return bytes;
}

inline std::vector<std::uint8_t> Screensaver() {
  auto bytes = formula::PseudoRandomBytes(40 * 1024, 66);
  bytes[0] = 'M', bytes[1] = 'Z';
  return bytes;
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> bytes;
  bool screen;  // else an executable
};

inline std::vector<Case> Cases() {
  auto text = std::vector<std::uint8_t>(formula::kScreenBytes, 'A');
  const std::string hello = "Hello,\nworld\n";
  std::copy(hello.begin(), hello.end(), text.begin());
  return {
      {"bitmap.scr", formula::PseudoRandomBytes(6144, 67), true},
      {"screen.scr", formula::PseudoRandomBytes(formula::kScreenBytes, 68), true},
      {"with-palette.scr", formula::PseudoRandomBytes(6976, 69), true},
      {"blank.scr", std::vector<std::uint8_t>(formula::kScreenBytes, 0), true},
      {"text-like.scr", text, true},
      {"tga-like.scr", TgaLikeScreen(), true},
      {"SHOUTING.SCR", formula::PseudoRandomBytes(formula::kScreenBytes, 70), true},
      {"screensaver.scr", Screensaver(), false},
  };
}

// Tapes, snapshots and disk images: each is ours by its name or, where the
// format has one, its signature; a Scala scale file shares the .scl name
// and stays text. Expected "" means: not one of ours.
struct ContainerCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string type;
};

inline std::vector<std::uint8_t> Text(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::vector<ContainerCase> ContainerCases() {
  const auto random = formula::PseudoRandomBytes(4000, 71);
  const auto signed_ = [&](std::string_view signature) {
    auto bytes = Text(signature);
    bytes.insert(bytes.end(), random.begin(), random.end());
    return bytes;
  };
  const std::string spectrum = "application/x-spectrum-";
  return {
      {"game.tap", random, spectrum + "tap"},
      {"GAME.TZX", signed_("ZXTape!\x1a\x01\x14"), spectrum + "tzx"},
      {"tape-without-a-name", signed_("ZXTape!\x1a\x01\x14"), spectrum + "tzx"},
      {"game.pzx", signed_("PZXT"), spectrum + "pzx"},
      {"game.sna", random, spectrum + "sna"},
      {"game.z80", random, spectrum + "z80"},
      {"game.szx", signed_("ZXST"), spectrum + "szx"},
      {"game.trd", random, spectrum + "trd"},
      {"game.scl", signed_("SINCLAIR"), spectrum + "scl"},
      {"game.dsk", signed_("MV - CPCEMU Disk-File\r\nDisk-Info\r\n"), spectrum + "dsk"},
      {"disk-without-a-name", signed_("EXTENDED CPC DSK File\r\nDisk-Info\r\n"), spectrum + "dsk"},
      {"scale.scl", Text("! scale.scl\n!\nTwelve equal tones\n 12\n!\n 100.0\n 2/1\n"), ""},
  };
}

}  // namespace types
