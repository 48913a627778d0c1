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
// format has one, its signature; a tape however it starts. A Scala scale
// file shares the .scl name and stays text. Expected "" means: not one of
// ours, text.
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
      {"game.tap", signed_(std::string_view("\x13\x00\x00\x00", 4)), spectrum + "tap"},
      {"CODE.TAP", signed_(std::string_view("\x13\x00\x00\x03", 4)), spectrum + "tap"},
      {"headerless.tap", signed_(std::string_view("\x02\x1b\xff", 3)), spectrum + "tap"},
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

// Files of other kinds that share our names, as a user has them beside a
// Spectrum user's files: none may be typed as ours. Expected is the type
// each must get, "A|B" for either, or kNotOurs where any type but ours is
// right (a format no installed type describes).
inline constexpr const char* kNotOurs = "(not ours)";

inline std::vector<ContainerCase> Lookalikes() {
  const auto bytes = [](std::initializer_list<std::uint8_t> start, std::size_t size) {
    std::vector<std::uint8_t> file(start);
    const auto rest = formula::PseudoRandomBytes(size - file.size(), 73);
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
  };
  // A FAT12 floppy's boot sector, then empty sectors.
  std::vector<std::uint8_t> floppy(16384, 0);
  const std::string_view boot(
      "\xEB\x3C\x90MSDOS5.0\x00\x02\x01\x01\x00\x02\xE0\x00\x40\x0B\xF0", 22);
  std::copy(boot.begin(), boot.end(), floppy.begin());
  floppy[510] = 0x55, floppy[511] = 0xAA;
  const std::string man = "application/x-troff-man";
  return {
      // A man page's first line, in each form pages take: the header, a
      // comment (most of section 3), a preprocessor's line, an include, an
      // mdoc page, plain text.
      {"header.3", Text(".TH PRINTF 3 2024-05-02 \"Linux man-pages\"\n.SH NAME\n"), man},
      {"comment.3", Text(".\\\" Copyright 1991 The Regents\n.TH PRINTF 3\n"), man},
      {"preprocessor.3", Text("'\\\" t\n.TH PRINTF 3\n"), man},
      {"quote-dot.3", Text("'.\\\" t\n.TH PRINTF 3\n"), man},
      {"bare-comment.3", Text("\\\" comment\n.TH PRINTF 3\n"), man},
      {"include.3", Text(".so man3/printf.3\n"), man},
      {"mdoc.3", Text(".Dd May 2, 2024\n.Dt PRINTF 3\n.Os\n"), man},
      {"plain.3", Text("PRINTF(3)   Library Functions Manual\n"), man},
      {"blank-first.3", Text("\n.TH PRINTF 3\n"), man},
      // MLT's playlists, with and without an XML declaration.
      {"declared.mlt",
       Text("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mlt version=\"7.12.0\">\n"
            "<playlist id=\"main_bin\"/>\n</mlt>\n"),
       "video/mlt-playlist"},
      {"undeclared.mlt", Text("<mlt LC_NUMERIC=\"C\" version=\"7.12.0\">\n</mlt>\n"),
       "video/mlt-playlist"},
      // Quake's maps: Quake's own version number, Quake II's and III's
      // signature.
      {"quake.bsp", bytes({0x1D, 0x00, 0x00, 0x00, 0x7C, 0x00}, 4096), kNotOurs},
      {"quake3.bsp", bytes({'I', 'B', 'S', 'P', 0x2E, 0x00, 0x00, 0x00}, 4096), kNotOurs},
      {"text.bsp", Text("map notes\n"), "text/plain"},
      // An Atari 8-bit disk: signature, size in paragraphs, sector size.
      {"disk.atr", bytes({0x96, 0x02, 0x80, 0x16, 0x80, 0x00}, 92176),
       "application/x-atari-atr"},
      // Text and other machines' tapes named .tap: the Jupiter Ace's (a
      // 26-byte header), the Commodore 64's, the Oric's.
      {"notes.tap", Text("Side A: the game\nSide B: the editor\n"), "text/plain"},
      {"ace.tap", bytes({0x1A, 0x00, 0x00, 'g', 'a', 'm', 'e'}, 1307),
       "application/x-jupiter-ace-tape"},
      {"c64.tap",
       bytes({'C', '6', '4', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 0x01}, 8000),
       "application/x-commodore-64-tape"},
      {"oric.tap", bytes({0x16, 0x16, 0x16, 0x24, 0x00, 0x00, 0x80}, 4000),
       "application/x-oric-tape"},
      // An Amstrad CPC's snapshot, a Z80 assembler's source, text named
      // like a TZX tape.
      {"cpc.sna", bytes({'M', 'V', ' ', '-', ' ', 'S', 'N', 'A'}, 65792),
       "application/x-amstrad-cpc-snapshot"},
      {"source.z80", Text("\t.title\t'Z80 instruction set exerciser'\n\tld a,1\n\tret\n"),
       "text/plain"},
      {"notes.tzx", Text("Tape notes\n"), "text/plain"},
      // A FAT floppy named .img, the name a gigascreen is saved with too.
      {"floppy.img", floppy, kNotOurs},
  };
}

}  // namespace types
