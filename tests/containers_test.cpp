// The readers of tapes, snapshots and disk images, on files the tests make
// from each format's own description with a screen they chose, on the ways
// such files are broken, and on the real files of the shared corpus.
#include "containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/containers_made.h"
#include "support/loading_tapes.h"
#include "support/plus3dos.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"

namespace {

using containers::TFormat;
using made::Bytes;

Bytes Screen(std::uint32_t seed, std::size_t length = 6912) {
  return formula::PseudoRandomBytes(length, seed);
}

// What a reader finds in File, as bytes (empty: none) and why.
containers::TFound Read(TFormat format, const Bytes& file) {
  return containers::ScreenIn(format, file);
}

void ExpectScreen(TFormat format, const Bytes& file, const Bytes& screen) {
  const auto found = Read(format, file);
  EXPECT_EQ(found.Why, "");
  EXPECT_TRUE(found.Screen == screen)
      << "a different screen, of " << found.Screen.size() << " bytes";
}

void ExpectNone(TFormat format, const Bytes& file, const std::string& why) {
  const auto found = Read(format, file);
  EXPECT_FALSE(found.HasScreen());
  EXPECT_NE(found.Why.find(why), std::string::npos) << "the reason: " << found.Why;
}

// ---- Tapes ----------------------------------------------------------------

struct TapeCase {
  const char* name;
  std::vector<Bytes> blocks;  // as the ROM saves them: flag, data, checksum
  int expected;               // which screen the tape should give, -1 none
  bool guess = false;         // found without a header: at the ROM's speed only
};

// Screens 0 and 1 are two different screens; tapes hold them in the ways
// tapes do, and in ways that look like a screen and are not.
std::vector<TapeCase> TapeCases(const Bytes& first, const Bytes& second) {
  const Bytes program(100, 0x20);
  const Bytes odd(6911, 7);
  return {
      {"a screen behind its header",
       {made::Header(0, "loader", 100, 10), made::Data(program),
        made::Header(3, "screen", 6912, 16384), made::Data(first)},
       0},
      {"a headerless screen",
       {made::Header(0, "loader", 100, 10), made::Data(program), made::Data(first)},
       0,
       true},
      {"a screen loaded elsewhere, then one at 16384",
       {made::Header(3, "pic", 6912, 32768), made::Data(first),
        made::Header(3, "screen", 6912, 16384), made::Data(second)},
       1},
      {"a program of a screen's length, then a screen",
       {made::Header(0, "screen", 6912, 16384), made::Data(first),
        made::Header(3, "screen", 6912, 16384), made::Data(second)},
       1},
      {"a header with no data after it", {made::Header(3, "screen", 6912, 16384)}, -1},
      {"BASIC only", {made::Header(0, "loader", 100, 10), made::Data(program)}, -1},
      {"a block one byte short",
       {made::Header(3, "screen", 6912, 16384), made::Data(odd)},
       -1},
      {"a screen's bytes with a header's flag", {made::TapeBlock(0x00, first)}, -1},
      // A CODE header at 16384 of another length is not a screen's, though
      // a block of a screen's length follows it: that block is a guess.
      {"a CODE header of 6144 bytes, then a screen's length",
       {made::Header(3, "screen", 6144, 16384), made::Data(first)},
       0,
       true},
      {"a CODE header of 6913 bytes, then a screen's length",
       {made::Header(3, "screen", 6913, 16384), made::Data(first)},
       0,
       true},
  };
}

// Each tape case written as TAP, as TZX (standard, turbo at the ROM's
// speed 4 % slower, at twice it and at two thirds of it, and, for data after no header,
// pure data blocks) and as PZX. A headerless screen is a guess, and only a block the
// ROM's loading routine can read gives one: not a turbo block of a loader's own speed,
// nor pure data without a pilot.
TEST(Tapes, FindTheLoadingScreenInEachFormat) {
  const Bytes first = Screen(1), second = Screen(2);
  for (const auto& tape : TapeCases(first, second)) {
    SCOPED_TRACE(tape.name);
    std::vector<Bytes> standard, slower, turbo, slow, pure;
    for (const auto& block : tape.blocks) {
      standard.push_back(made::Standard(block));
      slower.push_back(loading::Turbo(block, loading::TTimings{}.Scaled(104), 1000));
      turbo.push_back(made::Turbo(block));
      slow.push_back(loading::Turbo(block, loading::TTimings{}.Scaled(150), 1000));
      pure.push_back(block[0] == 0x00 ? made::Standard(block) : made::PureData(block));
    }
    const struct {
      TFormat format;
      Bytes file;
      bool romSpeed;
    } files[] = {{TFormat::Tap, made::Tap(tape.blocks), true},
                 {TFormat::Tzx, made::Tzx(standard), true},
                 {TFormat::Tzx, made::Tzx(slower), true},
                 {TFormat::Tzx, made::Tzx(turbo), false},
                 {TFormat::Tzx, made::Tzx(slow), false},
                 {TFormat::Tzx, made::Tzx(pure), false},
                 {TFormat::Pzx, made::Pzx(tape.blocks), true}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
      SCOPED_TRACE("file " + std::to_string(i));
      const auto& [format, file, romSpeed] = files[i];
      if (tape.expected < 0 || (tape.guess && !romSpeed)) {
        ExpectNone(format, file, "no loading screen");
      } else {
        ExpectScreen(format, file, tape.expected == 0 ? first : second);
        EXPECT_EQ(Read(format, file).Guessed, tape.guess);
      }
    }
  }
}

// A "Spectrum Screen" block comes first, wherever it is, and holds any
// layout; texts, jumps and loops are stepped over, never followed.
TEST(Tapes, TzxScreenBlockAndBlocksThatCarryNoData) {
  const Bytes first = Screen(3), stored = Screen(4), hiRes = Screen(5, 12289);
  const Bytes screenTape = made::Tzx(
      {made::Standard(made::Header(3, "screen", 6912, 16384)),
       made::Standard(made::Data(first)), made::ScreenInfo(stored, "Loading screen")});
  ExpectScreen(TFormat::Tzx, screenTape, stored);
  ExpectScreen(TFormat::Tzx, made::Tzx({made::ScreenInfo(hiRes)}), hiRes);
  const Bytes looping =
      made::Tzx({made::Text("Side A"), made::LoopStart(65535), made::Jump(-1),
                 made::Jump(0), made::LoopEnd(), made::Standard(made::Data(first))});
  ExpectScreen(TFormat::Tzx, looping, first);
  // An archive information block whose length word is a byte short of its
  // texts: the block ends where its texts do.
  Bytes archive{0x32, 0, 0, 2, 0x00, 10};
  made::Append(archive, std::string_view("Full title"));
  made::Append(archive, made::Bytes{0x03, 4});
  made::Append(archive, std::string_view("Year"));
  made::Put(archive, 1, static_cast<std::uint32_t>(archive.size() - 3 - 1), 2);
  ExpectScreen(TFormat::Tzx, made::Tzx({archive, made::Standard(made::Data(first))}),
               first);
  // A block of an ID that came after this reader: skipped by its 4-byte length.
  Bytes future{0x4B};
  made::Number(future, 3, 4);
  made::Append(future, made::Bytes{1, 2, 3});
  ExpectScreen(TFormat::Tzx, made::Tzx({future, made::Standard(made::Data(first))}),
               first);
}

// Lengths that run past the file, and a tape cut short at every byte:
// never a crash or a read past the end (the sanitizers watch), and a screen
// only where the whole tape was read.
TEST(Tapes, LengthsPastTheEndAndEveryCut) {
  const Bytes first = Screen(6);
  Bytes tap = made::Tap({made::Header(3, "screen", 6912, 16384), made::Data(first)});
  Bytes claims = tap;
  made::Put(claims, 0, 65535, 2);
  ExpectNone(TFormat::Tap, claims, "runs past the end");
  Bytes tzx = made::Tzx({made::Turbo(made::Data(first))});
  made::Put(tzx, 10 + 16, 0xFFFFFF, 3);
  ExpectNone(TFormat::Tzx, tzx, "runs past the end");
  const std::vector<std::pair<TFormat, Bytes>> whole = {
      {TFormat::Tap, tap},
      {TFormat::Tzx, made::Tzx({made::Standard(made::Header(3, "s", 6912, 16384)),
                                made::Standard(made::Data(first)), made::Text("end")})},
      {TFormat::Pzx, made::Pzx({made::Header(3, "s", 6912, 16384), made::Data(first)})}};
  for (const auto& [format, file] : whole)
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
      const auto found = Read(
          format, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
      if (found.HasScreen())
        ASSERT_TRUE(found.Screen == first) << "cut at " << cut;
      else
        ASSERT_FALSE(found.Why.empty()) << "cut at " << cut;
    }
}

// ---- Snapshots ------------------------------------------------------------

TEST(Snapshots, SnaShowsBank5OrBank7) {
  const Bytes shown = Screen(10), other = Screen(11);
  struct Case {
    std::uint8_t port;
    unsigned bank;
  };
  // Bank 7 shown, paged at 0xC000 or stored with the others; bank 5 shown
  // while 7 or 2 is paged (2: bank 2 is then stored twice, six banks follow).
  for (const Case c : {Case{0x0F, 7}, Case{0x08, 7}, Case{0x0B, 7}, Case{0x07, 5},
                       Case{0x02, 5}, Case{0x00, 5}}) {
    SCOPED_TRACE(testing::Message() << "port 0x7FFD " << int{c.port});
    made::Memory memory(c.port);
    memory.Show(c.bank, shown);
    memory.Show(c.bank == 7 ? 5 : 7, other);
    ExpectScreen(TFormat::Sna, made::Sna128K(memory, c.port), shown);
  }
  made::Memory memory(20);
  memory.Show(5, shown);
  ExpectScreen(TFormat::Sna, made::Sna48K(memory), shown);
  ExpectNone(TFormat::Sna, Bytes(65792, 0), "not fit");
  ExpectNone(TFormat::Sna, Bytes(1000, 0), "not a 48K or 128K snapshot");
}

TEST(Snapshots, Z80EveryVersionAndMachine) {
  const Bytes shown = Screen(12), other = Screen(13);
  made::Memory memory(30);
  memory.Show(5, shown);
  memory.Show(7, other);
  ExpectScreen(TFormat::Z80, made::Z80Version1(memory, false), shown);
  ExpectScreen(TFormat::Z80, made::Z80Version1(memory, true), shown);
  struct Case {
    int version;
    std::uint8_t hardware;
    bool is128K;
    std::uint8_t port;  // byte 35: port 0x7FFD on 128K machines, other things on 48K ones
    bool packed;
  };
  // Bit 3 of port 0x7FFD shows bank 7 on a 128K machine and means nothing
  // on a 48K one. Hardware 3 is a 128K machine in version 2 and a 48K one
  // in version 3.
  const Case cases[] = {
      {2, 0, false, 0x08, true},  {2, 3, true, 0x08, true},   {2, 4, true, 0x07, false},
      {3, 3, false, 0x08, false}, {3, 0, false, 0x0F, true},  {3, 4, true, 0x10, true},
      {3, 4, true, 0x08, true},   {3, 12, true, 0x00, false}, {3, 9, true, 0x0F, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", machine "
                                    << int{c.hardware} << ", port " << int{c.port});
    const bool bank7 = c.is128K && (c.port & 8);
    ExpectScreen(
        TFormat::Z80,
        made::Z80Pages(memory, c.version, c.hardware, c.is128K, c.port, 0, c.packed),
        bank7 ? other : shown);
  }
}

// A Timex machine's video mode (port 0xFF) gives the layout: hi-res keeps
// the port as its colour byte; hi-colour; the second screen.
TEST(Snapshots, TimexModes) {
  const Bytes hiRes = Screen(14, 12288), hiColour = Screen(15, 12288),
              second = Screen(16);
  for (const unsigned ink : {0u, 3u, 7u}) {
    const auto port = static_cast<std::uint8_t>(0x06 | ink << 3);
    made::Memory memory(40 + ink);
    memory.ShowTimex(5, hiRes);
    Bytes expected = hiRes;
    expected.push_back(port);
    SCOPED_TRACE(testing::Message() << "port 0xFF " << int{port});
    ExpectScreen(TFormat::Z80, made::Z80Pages(memory, 3, 14, false, 0, port, true),
                 expected);
    ExpectScreen(TFormat::Szx, made::Szx(memory, {.machine = 8, .portFF = port}),
                 expected);
  }
  made::Memory memory(50);
  memory.ShowTimex(5, hiColour);
  ExpectScreen(TFormat::Z80, made::Z80Pages(memory, 3, 15, false, 0, 0x02, false),
               hiColour);
  memory.Show(5, second, 0x2000);
  ExpectScreen(TFormat::Szx, made::Szx(memory, {.machine = 8, .portFF = 0x01}), second);
}

TEST(Snapshots, SzxBanksPackedOrNotAndPalettes) {
  const Bytes shown = Screen(17), other = Screen(18), palette = Screen(19, 64);
  made::Memory memory(60);
  memory.Show(5, shown);
  memory.Show(7, other);
  for (const bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "zlib" : "stored");
    ExpectScreen(TFormat::Szx, made::Szx(memory, {.packed = packed}), shown);
    ExpectScreen(TFormat::Szx,
                 made::Szx(memory, {.machine = 2, .port7ffd = 0x08, .packed = packed}),
                 other);
    ExpectScreen(TFormat::Szx,
                 made::Szx(memory, {.machine = 2, .port7ffd = 0x07, .packed = packed}),
                 shown);
    Bytes withPalette = shown;
    made::Append(withPalette, palette);
    ExpectScreen(TFormat::Szx, made::Szx(memory, {.packed = packed, .palette = palette}),
                 withPalette);
    // A palette kept but not in use: the plain screen.
    ExpectScreen(
        TFormat::Szx,
        made::Szx(memory, {.packed = packed, .palette = palette, .paletteOn = false}),
        shown);
  }
  // Port 0x7FFD means nothing to a 48K machine.
  ExpectScreen(TFormat::Szx, made::Szx(memory, {.machine = 1, .port7ffd = 0x08}), shown);
}

// Packed memory that runs past its bank or its input, and the rest.
TEST(Snapshots, BrokenSnapshots) {
  made::Memory memory(70);
  const Bytes bank5 = memory.banks[5];
  Bytes tooLong = bank5;
  tooLong.push_back(1);
  ExpectNone(TFormat::Szx,
             made::Szx(memory, {.packed = true, .bank5Instead = made::Deflate(tooLong)}),
             "does not inflate to 16 KiB");
  ExpectNone(TFormat::Szx,
             made::Szx(memory, {.bank5Instead = Bytes(bank5.begin(), bank5.end() - 1)}),
             "not 16 KiB");
  // Z80: a page whose run goes one byte past 16 KiB; a version 1 file whose
  // runs go past 48K; a page that ends inside a run.
  Bytes z80 = made::Z80Pages(memory, 3, 0, false, 0, 0, false);
  Bytes runs(32 + 54, 0);
  std::copy(z80.begin(), z80.begin() + 32 + 54, runs.begin());
  Bytes page;
  for (int i = 0; i < 64; ++i) made::Append(page, Bytes{0xED, 0xED, 0xFF, 0x55});
  made::Append(page, Bytes{0xED, 0xED, 65, 0x55});  // 64 * 255 + 65 = 16385
  made::Number(runs, static_cast<std::uint32_t>(page.size()), 2);
  runs.push_back(8);
  made::Append(runs, page);
  ExpectNone(TFormat::Z80, runs, "does not unpack");
  Bytes cut = made::Z80Version1(memory, true);
  cut.resize(cut.size() / 2);
  ExpectNone(TFormat::Z80, cut, "not 48K");
  Bytes text(38728, 'a');  // assembler source named .z80
  ExpectNone(TFormat::Z80, text, "not 48K");
  // A version 1 file that ends inside a run, ED ED and its count, its byte
  // past the end: refused, nothing read past it (the sanitizer build sees).
  Bytes endsInARun = made::Z80Version1(memory, true);
  endsInARun.resize(endsInARun.size() / 2);
  made::Append(endsInARun, Bytes{0xED, 0xED, 0x10});
  ExpectNone(TFormat::Z80, Bytes(endsInARun.begin(), endsInARun.end()), "not 48K");
  Bytes longer = made::Z80Pages(memory, 3, 0, false, 0, 0, false);
  made::Put(longer, 32 + 54, 0xFFFE, 2);
  ExpectNone(TFormat::Z80, longer, "runs past the end");
  Bytes szx = made::Szx(memory, {});
  made::Put(szx, 8 + 4, 0xFFFFFFF0u, 4);
  ExpectNone(TFormat::Szx, szx, "runs past the end");
  ExpectNone(TFormat::Szx, Bytes{'Z', 'X', 'S', 'T', 1}, "no SZX signature");
}

// A run-length page whose every run is exact: ED ED n b gives n bytes.
TEST(Snapshots, RunLengthsAreExact) {
  made::Memory memory(80);
  Bytes screen = Screen(20);
  for (std::size_t i = 0; i < 2000; i += 50)
    std::fill(screen.begin() + static_cast<std::ptrdiff_t>(i),
              screen.begin() + static_cast<std::ptrdiff_t>(i + 5 + i / 100),
              static_cast<std::uint8_t>(0xED * (i % 100 == 0)));
  memory.Show(5, screen);
  ExpectScreen(TFormat::Z80, made::Z80Pages(memory, 2, 0, false, 0, 0, true), screen);
  ExpectScreen(TFormat::Z80, made::Z80Version1(memory, true), screen);
}

// A packed page can be exactly 16 KiB long, as a stored one is: its length
// field, not its length, says which it is. Here a run of six zeros saves two
// bytes and a pair of EDs costs two.
TEST(Snapshots, Z80PackedPageOfAStoredPagesLength) {
  made::Memory memory(81);
  auto& bank = memory.banks[5];
  for (std::size_t i = 0; i < bank.size(); ++i)
    bank[i] = static_cast<std::uint8_t>(i % 200);  // no runs, no ED
  std::fill(bank.begin() + 100, bank.begin() + 106, 0);
  bank[300] = bank[301] = 0xED;
  ASSERT_EQ(made::Pack(bank).size(), made::kBank);
  ExpectScreen(TFormat::Z80, made::Z80Pages(memory, 3, 0, false, 0, 0, true),
               Bytes(bank.begin(), bank.begin() + 6912));
}

// ---- Disks ----------------------------------------------------------------

std::vector<made::DiskFile> DiskFiles(const Bytes& screen) {
  return {{"boot", 'B', 100, 100, Bytes(100, 0x20)},
          {"pic", 'C', 32768, 6912, Screen(90)},  // a screen's length, loaded elsewhere
          {"screen", 'C', 16384, 6912, screen},
          {"game", 'C', 24000, 30000, Bytes(30000, 1)}};
}

TEST(Disks, TrDosScreenByTheCatalogue) {
  const Bytes screen = Screen(21);
  ExpectScreen(TFormat::Trd, made::Trd(DiskFiles(screen)), screen);
  ExpectScreen(TFormat::Scl, made::Scl(DiskFiles(screen)), screen);
  auto deleted = DiskFiles(screen);
  deleted[2].name[0] = 1;  // TR-DOS marks a deleted file by its name's first byte
  ExpectNone(TFormat::Trd, made::Trd(deleted), "no CODE file");
  ExpectNone(TFormat::Trd, made::Trd({DiskFiles(screen)[0]}), "no CODE file");
  Bytes past = made::Trd(DiskFiles(screen));
  past[2 * 16 + 15] = 200;  // the screen's first track: past a 160-track image
  ExpectNone(TFormat::Trd, past, "past the end");
  Bytes noInfo = made::Trd(DiskFiles(screen));
  noInfo[8 * 256 + 0xE7] = 0;
  ExpectNone(TFormat::Trd, noInfo, "no TR-DOS");
  Bytes scl = made::Scl(DiskFiles(screen));
  scl.resize(9 + 2 * 14);  // the catalogue cut short
  ExpectNone(TFormat::Scl, scl, "past the end");
  Bytes cut = made::Scl(DiskFiles(screen));
  cut.resize(9 + 4 * 14 + 256 + 27 * 256 + 100);
  ExpectNone(TFormat::Scl, cut, "past the end");
}

std::vector<std::pair<std::string, Bytes>> Plus3Files(const Bytes& screen) {
  return {{"LOADER", plus3dos::Headed(Bytes(300, 0x20), {.type = 0, .load = 10})},
          {"PIC", plus3dos::Headed(Screen(91), {.load = 32768})},
          {"SCREEN", plus3dos::Headed(screen)}};
}

TEST(Disks, Plus3ScreenThroughTheDirectory) {
  const Bytes screen = Screen(22);
  for (const bool extended : {false, true})
    for (const bool specified : {false, true}) {
      SCOPED_TRACE(testing::Message() << (extended ? "extended" : "standard")
                                      << (specified ? ", specified" : ", +3 default"));
      made::Plus3Options options{.extended = extended, .withSpecification = specified};
      ExpectScreen(TFormat::Dsk, made::Plus3Dsk(Plus3Files(screen), options), screen);
      options.sectorOrder = {1, 6, 2, 7, 3, 8, 4, 9, 5};
      ExpectScreen(TFormat::Dsk, made::Plus3Dsk(Plus3Files(screen), options), screen);
      options.sectorOrder = {9, 8, 7, 6, 5, 4, 3, 2, 1};
      ExpectScreen(TFormat::Dsk, made::Plus3Dsk(Plus3Files(screen), options), screen);
    }
  // The files take blocks 2, 3 to 9 and 10 to 16 (1 KiB, two sectors each,
  // from track 1): block 12 is track 3's sectors 7 and 8. Without sector 7
  // the screen's file cannot be read; without track 1's sector 3 the
  // directory cannot.
  ExpectNone(TFormat::Dsk,
             made::Plus3Dsk(Plus3Files(screen), {.dropTrack = 3, .dropSectors = {7}}),
             "sectors are not on the image");
  ExpectNone(TFormat::Dsk,
             made::Plus3Dsk(Plus3Files(screen), {.dropTrack = 1, .dropSectors = {3}}),
             "directory's sectors are not on the image");
  ExpectNone(TFormat::Dsk, made::Plus3Dsk({Plus3Files(screen)[0], Plus3Files(screen)[1]}),
             "no +3DOS CODE file");
  Bytes damaged = plus3dos::Headed(screen, {.checksumDelta = 1});
  ExpectNone(TFormat::Dsk, made::Plus3Dsk({{"SCREEN", damaged}}), "no +3DOS CODE file");
  Bytes cut = made::Plus3Dsk(Plus3Files(screen));
  cut.resize(cut.size() / 2);
  ExpectNone(TFormat::Dsk, cut, "runs past the end");
  Bytes wrongCount = made::Plus3Dsk(Plus3Files(screen));
  wrongCount[256 + 0x15] = 40;  // more sectors than the track holds, or its list can
  ExpectNone(TFormat::Dsk, wrongCount, "track");
}

// Two-sided +3 disks, the file system going on from side to side as the
// disk specification's sidedness says (alternate sides: the directory
// already on cylinder 0's second side; successive sides: the screen on the
// second side, from cylinder 0 back out); and a screen file of two
// extents that the directory lists last first.
TEST(Disks, Plus3SidesAndExtents) {
  const Bytes screen = Screen(23);
  for (const unsigned sidedness : {1u, 2u})
    for (const bool extended : {false, true}) {
      SCOPED_TRACE(testing::Message() << "sidedness " << sidedness
                                      << (extended ? ", extended" : ", standard"));
      ExpectScreen(
          TFormat::Dsk,
          made::Plus3Dsk(Plus3Files(screen),
                         {.tracks = 3, .sidedness = sidedness, .extended = extended}),
          screen);
    }
  Bytes longFile = plus3dos::Headed(screen);
  made::Append(longFile, Bytes(12 << 10, 0x55));  // more than the 6912 bytes: 19 KiB
  ExpectScreen(TFormat::Dsk,
               made::Plus3Dsk({{"SCREEN", longFile}}, {.extentsReversed = true}), screen);
}

// Snapshots and disks cut short at every byte: a screen only where it is
// the one the whole file gives, a reason otherwise; never a read past the
// end (the sanitizers watch).
TEST(Disks, SnapshotsAndDisksCutAtEveryByte) {
  const Bytes screen = Screen(23);
  made::Memory memory(0);
  for (auto& bank : memory.banks) std::fill(bank.begin(), bank.end(), 0);
  memory.Show(5, screen);
  const std::vector<made::DiskFile> files = {{"screen", 'C', 16384, 6912, screen}};
  const std::vector<std::pair<TFormat, Bytes>> whole = {
      {TFormat::Z80, made::Z80Pages(memory, 3, 0, false, 0, 0, true)},
      {TFormat::Szx, made::Szx(memory, {.packed = true})},
      {TFormat::Scl, made::Scl(files)},
      {TFormat::Trd, made::Trd(files, 3)},
      {TFormat::Dsk,
       made::Plus3Dsk({{"SCREEN", plus3dos::Headed(screen)}}, {.tracks = 3})}};
  for (const auto& [format, file] : whole) {
    ASSERT_TRUE(Read(format, file).Screen == screen) << "the whole file";
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
      const auto found = Read(
          format, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
      if (found.HasScreen())
        ASSERT_TRUE(found.Screen == screen) << "cut at " << cut;
      else
        ASSERT_FALSE(found.Why.empty()) << "cut at " << cut;
    }
  }
}

// ---- Which reader ---------------------------------------------------------

TEST(Formats, BySignatureThenByName) {
  const auto bytes = [](std::string_view text) {
    return Bytes(text.begin(), text.end());
  };
  EXPECT_EQ(containers::FormatOf("a.tap", bytes("ZXTape!\x1a\x01\x14")), TFormat::Tzx);
  EXPECT_EQ(containers::FormatOf("a", bytes("PZXT")), TFormat::Pzx);
  EXPECT_EQ(containers::FormatOf("a", bytes("ZXST")), TFormat::Szx);
  EXPECT_EQ(containers::FormatOf("a", bytes("SINCLAIR")), TFormat::Scl);
  EXPECT_EQ(containers::FormatOf("a", bytes("MV - CPCEMU")), TFormat::Dsk);
  EXPECT_EQ(containers::FormatOf("a", bytes("EXTENDED CPC DSK File")), TFormat::Dsk);
  EXPECT_EQ(containers::FormatOf("/x.y/GAME.TAP", bytes("")), TFormat::Tap);
  EXPECT_EQ(containers::FormatOf("g.Sna", bytes("")), TFormat::Sna);
  EXPECT_EQ(containers::FormatOf("g.z80", bytes("")), TFormat::Z80);
  EXPECT_EQ(containers::FormatOf("g.trd", bytes("")), TFormat::Trd);
  EXPECT_EQ(containers::FormatOf("/dir.tap/file", bytes("")), std::nullopt);
  EXPECT_EQ(containers::FormatOf("picture.scr", bytes("")), std::nullopt);

  EXPECT_EQ(containers::FormatOf("tap", bytes("")), std::nullopt);
}

// ---- Real files -----------------------------------------------------------

TEST(RealContainers, EachGivesItsScreenOrNone) {
  SKIP_WITHOUT_REAL_CONTAINERS();
  for (const auto& container : real::Containers()) {
    SCOPED_TRACE(container.name);
    const auto format = containers::FormatOf(container.name, container.file);
    ASSERT_TRUE(format.has_value());
    const auto found = containers::ScreenIn(*format, container.file);
    if (container.expected == "screen") {
      EXPECT_TRUE(found.Screen == container.screen) << found.Why;
    } else {
      EXPECT_FALSE(found.HasScreen());
      EXPECT_FALSE(found.Why.empty());
    }
  }
}

// Every real file cut short at many points, through every reader: no crash,
// no read past the end, and never a screen the whole file does not give.
TEST(RealContainers, CutShortThroughEveryReader) {
  SKIP_WITHOUT_REAL_CONTAINERS();
  for (const auto& container : real::Containers()) {
    SCOPED_TRACE(container.name);
    const std::size_t step = container.file.size() / 300 + 1;
    for (std::size_t cut = 0; cut < container.file.size(); cut += step)
      for (int format = 0; format <= static_cast<int>(TFormat::Dsk); ++format) {
        const auto found = containers::ScreenIn(static_cast<TFormat>(format),
                                                std::span(container.file).first(cut));
        EXPECT_EQ(found.HasScreen(), found.Why.empty());
      }
  }
}

}  // namespace
