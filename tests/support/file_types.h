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
      {"disk-without-a-name", signed_("EXTENDED CPC DSK File\r\nDisk-Info\r\n"),
       spectrum + "dsk"},
      {"scale.scl", Text("! scale.scl\n!\nTwelve equal tones\n 12\n!\n 100.0\n 2/1\n"),
       ""},
  };
}

// A raw disk image's type: application/x-raw-disk-image up to
// shared-mime-info 2.2 (Debian 12), application/vnd.efi.img, of which the
// other is an alias, from 2.4 (Debian 13) on.
inline constexpr const char* kDiskImage =
    "application/x-raw-disk-image|application/vnd.efi.img";

// Whether a type is the one expected, or one of the expected ones ("A|B").
inline bool IsOneOf(const std::string& Type, std::string_view Expected) {
  for (std::size_t start = 0;;) {
    const auto bar = Expected.find('|', start);
    if (Expected.substr(start, bar - start) == Type) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
}

// The art scene's formats: each is ours by its name, and the three with a
// signature by it alone. Two names are shared with text, which stays text:
// man pages' .3 and MLT's XML playlists' .mlt (Kdenlive's type, installed
// by the tests' set-up). A gigascreen named .img stays a disk image by its
// type; the thumbnailer tells it by its size.
inline std::vector<ContainerCase> ArtCases() {
  const auto random = [](std::size_t size) {
    return formula::PseudoRandomBytes(size, 72);
  };
  const auto signed_ = [&](std::string_view signature, std::size_t size) {
    auto bytes = random(size);
    std::copy(signature.begin(), signature.end(), bytes.begin());
    return bytes;
  };
  const auto multiArtist = signed_(std::string_view("MGH\x01\x02", 5), 18688);
  const auto characters = signed_(std::string_view("chr$\x02\x02\x09", 7), 7 + 4 * 9);
  return {
      {"gigascreen.gsc", random(13824), "image/x-gsc"},
      {"gigascreen.img", random(13824), kDiskImage},
      {"picture.mlt", random(12288), "image/x-mlt"},
      {"playlist.mlt",
       Text("<?xml version=\"1.0\"?>\n<mlt><playlist id=\"main\"/></mlt>\n"),
       "video/mlt-playlist"},
      {"picture.mc", random(12288), "image/x-mc"},
      {"picture.ifl", random(9216), "image/x-ifl"},
      {"picture.mc4", random(7680), "image/x-mc4"},
      {"picture.mg1", signed_(std::string_view("MGH\x01\x01", 5), 19456), "image/x-mg1"},
      {"PICTURE.MG2", multiArtist, "image/x-mg2"},
      {"picture.mg4", signed_(std::string_view("MGH\x01\x04", 5), 15616), "image/x-mg4"},
      {"picture.mg8", signed_(std::string_view("MGH\x01\x08", 5), 14080), "image/x-mg8"},
      {"multiartist-without-a-name", multiArtist, "image/x-mg2"},
      {"border.bsc", random(11136), "image/x-bsc"},
      {"border.bmc4", random(11904), "image/x-bmc4"},
      {"border.bsp", signed_("bsp", 6982), "image/x-bsp"},
      {"border-without-a-name", signed_("bsp", 6982), "image/x-bsp"},
      {"cells.ch$", characters, "image/x-ch$"},
      {"cells.chr$", characters, "image/x-ch$"},
      {"cells-without-a-name", characters, "image/x-ch$"},
      {"tricolour.3", random(18432), "image/x-3"},
      {"printf.3",
       Text(".TH PRINTF 3 2024-05-02 \"Linux man-pages\"\n.SH NAME\nprintf\n"),
       "application/x-troff-man"},
      {"picture.atr", random(768), "image/x-atr"},
      {"picture.53c", random(768), "image/x-atr"},
      {"picture.hlr", random(1628), "image/x-hlr"},
      {"picture.hrg", random(24578), "image/x-hrg"},
      {"picture.nxi", random(49664), "image/x-nxi"},
      {"picture.sl2", random(49152), "image/x-sl2"},
  };
}

}  // namespace types
