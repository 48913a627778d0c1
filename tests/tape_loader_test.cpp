// The emulated Spectrum that loads tapes: the pulses each kind of block
// plays, which screen counts as the loading screen, and made tapes loaded
// on the OpenSE BASIC ROM, with their own loaders, through to the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "load_file.h"
#include "machine.h"
#include "memory.h"
#include "roms.h"
#include "screen_choice.h"
#include "sha1.h"
#include "support/containers_made.h"
#include "support/loading_tapes.h"
#include "support/real_screens.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"
#include "tape_player.h"
#include "typing.h"
#include "ula.h"
#include "which_machine.h"

namespace {

using made::Bytes;
using tape_loader::TTime;

// ---- Pulses ---------------------------------------------------------------

// A stretch of one level: how long, and whether high.
struct TStretch {
  TTime Length;
  bool High;
  bool operator==(const TStretch&) const = default;
};
[[maybe_unused]] void PrintTo(const TStretch& Stretch, std::ostream* Out) {
  *Out << Stretch.Length << (Stretch.High ? "H" : "L");
}

// Where two lists of stretches part, for the message.
std::string FirstDifference(const std::vector<TStretch>& A,
                            const std::vector<TStretch>& B) {
  std::size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  const auto at = [](const std::vector<TStretch>& list, std::size_t index) {
    return index < list.size()
               ? std::to_string(list[index].Length) + (list[index].High ? "H" : "L")
               : std::string("end");
  };
  return "first difference at stretch " + std::to_string(i) + ": " + at(A, i) +
         " against " + at(B, i);
}

// What the tape plays, stretch by stretch, until it ends (or Most stretches).
std::vector<TStretch> Played(containers::TFormat Format, const Bytes& File,
                             std::size_t Most = 100000) {
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(Format, File, why);
  EXPECT_TRUE(player) << why;
  std::vector<TStretch> played;
  if (!player) return played;
  TTime now = 0;
  while (played.size() < Most) {
    const bool high = player->LevelAt(now);
    if (player->Ended()) break;
    const TTime until = player->LevelHoldsUntil(now);
    if (!played.empty() && played.back().High == high)
      played.back().Length += until - now;
    else
      played.push_back({until - now, high});
    now = until;
  }
  return played;
}

// Pulses as the formats describe them: each starts with an edge, the
// first from a low level. Pauses are low; Then follows as given.
struct TExpected {
  std::vector<TStretch> Stretches;
  bool High = false;
  TExpected& Pulses(std::initializer_list<TTime> Lengths) {
    for (const TTime length : Lengths) Pulse(length);
    return *this;
  }
  TExpected& Pulse(TTime Length, std::size_t Times = 1) {
    for (std::size_t i = 0; i < Times; ++i) {
      High = !High;
      Stretches.push_back({Length, High});
    }
    return *this;
  }
  TExpected& Level(TTime Length, bool AtHigh) {
    High = AtHigh;
    if (!Stretches.empty() && Stretches.back().High == AtHigh)
      Stretches.back().Length += Length;
    else
      Stretches.push_back({Length, AtHigh});
    return *this;
  }
  // A pause after pulses: its first millisecond at the other level ends
  // the last pulse with an edge; then the level is low.
  TExpected& Pause(TTime Length) {
    Pulse(3500);
    return Level(Length - 3500, false);
  }
  // The tape stops: the last pulse too is ended, by a millisecond's edge.
  TExpected& Stop() { return Pulse(3500); }
  // The ROM's pulses for a byte: two of 855 for a 0, two of 1710 for a 1.
  TExpected& Bits(const Bytes& Data, TTime Zero = 855, TTime One = 1710,
                  int LastBits = 8) {
    for (std::size_t i = 0; i < Data.size(); ++i)
      for (int bit = 7; bit >= (i + 1 == Data.size() ? 8 - LastBits : 0); --bit)
        Pulse(Data[i] >> bit & 1 ? One : Zero, 2);
    return *this;
  }
};

TEST(TapePlayer, StandardBlocksAsTheRomSavesThem) {
  const Bytes header = made::Header(3, "x", 1, 2), data = made::Data(Bytes{0x80});
  TExpected expected;
  expected.Pulse(2168, 8063).Pulses({667, 735}).Bits(header).Pause(3500000);
  expected.Pulse(2168, 3223).Pulses({667, 735}).Bits(data);
  auto played = Played(containers::TFormat::Tap, made::Tap({header, data}));
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back(), (TStretch{3500000, false}));  // the last block's pause
  played.pop_back();
  EXPECT_EQ(played, expected.Stretches) << FirstDifference(played, expected.Stretches);
  // The same blocks in a TZX (0x10), and its pause of one second each.
  auto tzx = Played(containers::TFormat::Tzx,
                    made::Tzx({made::Standard(header), made::Standard(data)}));
  ASSERT_FALSE(tzx.empty());
  tzx.pop_back();
  EXPECT_EQ(tzx, expected.Stretches) << FirstDifference(tzx, expected.Stretches);
}

// Turbo, tone, pulses, pure data with 3 bits of the last byte, a direct
// recording, a level set, jumps, loops, calls and a stop: each TZX block's
// pulses, in the order the tape plays them.
TEST(TapePlayer, TzxBlocks) {
  const auto word = [](unsigned value) {
    return Bytes{std::uint8_t(value), std::uint8_t(value >> 8)};
  };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) made::Append(all, part);
    return all;
  };
  const Bytes turbo = join({{0x11},
                            word(1000),
                            word(300),
                            word(400),
                            word(500),
                            word(900),
                            word(3),
                            {3},
                            word(0),
                            {2, 0, 0},
                            {0x0F, 0xA0}});
  const Bytes high = join({{0x2B}, {1, 0, 0, 0}, {1}});
  const Bytes tone = join({{0x12}, word(700), word(4)});
  const Bytes pulses = join({{0x13, 3}, word(100), word(200), word(300)});
  const Bytes loop = join({{0x24}, word(3)}), loopEnd = {0x25};
  const Bytes jumpOver = join({{0x23}, word(2)});
  const Bytes skipped = join({{0x12}, word(9999), word(1)});
  const Bytes pure =
      join({{0x14}, word(600), word(1200), {8}, word(2), {1, 0, 0}, {0x40}});
  const Bytes call = join({{0x26}, word(2), word(3), word(3)});
  const Bytes stop = join({{0x20}, word(0)});
  const Bytes direct = join({{0x15}, word(50), word(0), {4}, {1, 0, 0}, {0xA0}});
  const Bytes back = {0x27};
  const auto tape = made::Tzx({turbo, high, tone, loop, pulses, loopEnd, jumpOver,
                               skipped, pure, call, stop, skipped, direct, back});
  TExpected expected;
  expected.Pulse(1000, 3).Pulses({300, 400});
  for (const int bit : {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1})  // 0x0F, then 3 bits of 0xA0
    expected.Pulse(bit ? 900 : 500, 2);
  expected.High = true;  // the level block: the tone's first edge goes low
  expected.Pulse(700, 4);
  for (int i = 0; i < 3; ++i) expected.Pulses({100, 200, 300});
  expected.Bits({0x40}, 600, 1200).Pause(2 * 3500);
  // The call plays the direct recording twice (1, 0, 1, 0 at 50 T-states a
  // sample), each time up to its return; then the stop after the call.
  for (int i = 0; i < 2; ++i)
    expected.Level(50, true).Level(50, false).Level(50, true).Level(50, false);
  const auto played = Played(containers::TFormat::Tzx, tape);
  EXPECT_EQ(played, expected.Stretches) << FirstDifference(played, expected.Stretches);
}

using loading::LongBlock;

// CSW recordings (0x18): pulses counted in samples, run-length coded, a
// long one behind a 0; the same packed by zlib; at 44100 samples a second
// a sample is 79.4 T-states.
TEST(TapePlayer, CswRecordings) {
  const Bytes runs = {10, 20, 0, 0x10, 0x27, 0, 0, 3};
  const auto csw = [](unsigned rate, std::uint8_t packing, const Bytes& data) {
    Bytes body;
    made::Number(body, 0, 2);  // no pause
    made::Number(body, rate, 3);
    body.push_back(packing);
    made::Number(body, 4, 4);
    made::Append(body, data);
    return made::Tzx({LongBlock(0x18, body)});
  };
  TExpected expected;
  expected.Pulses({10, 20, 10000, 3}).Stop();
  EXPECT_EQ(Played(containers::TFormat::Tzx, csw(3500000, 1, runs)), expected.Stretches);
  EXPECT_EQ(Played(containers::TFormat::Tzx, csw(3500000, 2, made::Deflate(runs))),
            expected.Stretches);
  TExpected slower;
  slower.Pulses({793, 1587, 793650, 238}).Stop();
  EXPECT_EQ(Played(containers::TFormat::Tzx, csw(44100, 1, runs)), slower.Stretches);
}

// Generalized data (0x19): a pilot of runs of symbols, then a stream of
// data symbols of one bit each; a symbol's first pulse makes an edge, or
// sets the level (here low, from high).
TEST(TapePlayer, GeneralizedData) {
  Bytes body;
  made::Number(body, 0, 2);  // no pause
  made::Number(body, 2, 4);  // the pilot: 2 runs, of symbols of at most 2 pulses, 2 kinds
  made::Append(body, Bytes{2, 2});
  made::Number(body, 3, 4);  // the data: 3 symbols, of at most 2 pulses, 2 kinds
  made::Append(body, Bytes{2, 2});
  const auto symbol = [&](std::uint8_t flags, unsigned first, unsigned second) {
    body.push_back(flags);
    made::Number(body, first, 2);
    made::Number(body, second, 2);
  };
  symbol(0, 500, 0);  // pilot symbol 0: one pulse (a 0 ends it)
  symbol(0, 300, 400);
  made::Append(body, Bytes{0, 3, 0, 1, 1, 0});  // runs: symbol 0 three times, then 1 once
  symbol(0, 200, 200);                          // data symbol 0
  symbol(2, 100, 0);                            // data symbol 1: starts low
  body.push_back(0x40);                         // 0, 1, 0
  TExpected expected;
  expected.Pulses({500, 500, 500, 300, 400}).Pulses({200, 200}).Level(100, false);
  expected.Pulses({200, 200}).Stop();
  EXPECT_EQ(Played(containers::TFormat::Tzx, made::Tzx({LongBlock(0x19, body)})),
            expected.Stretches);
}

// A direct recording as long as TZX allows of a mebibyte and more: every
// sample is played, at its own moment.
TEST(TapePlayer, LongDirectRecordings) {
  constexpr std::size_t kBytes = (1 << 20) + 3;
  Bytes direct{0x15};
  made::Number(direct, 79, 2);  // T-states a sample
  made::Number(direct, 0, 2);   // no pause
  direct.push_back(8);
  made::Number(direct, static_cast<std::uint32_t>(kBytes), 3);
  Bytes samples(kBytes, 0);
  samples.back() = 0x0F;  // the last four samples high
  made::Append(direct, samples);
  TExpected expected;
  expected.Level(79 * (kBytes * 8 - 4), false).Level(79 * 4, true);
  EXPECT_EQ(Played(containers::TFormat::Tzx, made::Tzx({direct})), expected.Stretches);
}

// A tape that jumps to itself without a pulse, or loops over pulses of no
// length, plays nothing and ends; one that plays a tone for ever does not.
TEST(TapePlayer, EndlessTapes) {
  const Bytes toItself = {0x23, 0, 0};
  EXPECT_TRUE(Played(containers::TFormat::Tzx, made::Tzx({toItself})).empty());
  const Bytes timelessTone = {0x12, 0, 0, 3, 0}, back = {0x23, 0xFF, 0xFF};
  EXPECT_TRUE(Played(containers::TFormat::Tzx, made::Tzx({timelessTone, back})).empty());
  // Blocks of parts that give no pulse at all (a tone of no pulses, a
  // recording of none), which a jump plays again and again.
  const Bytes noPulses = {0x12, 0x78, 0x08, 0, 0};
  EXPECT_TRUE(Played(containers::TFormat::Tzx, made::Tzx({noPulses, back})).empty());
  // Generalized data of 2^32 - 1 symbols of one kind, which needs no bits
  // in the stream, and has no pulses: it plays nothing, at once.
  const Bytes nothing = loading::LongBlock(
      0x19, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0, 0, 0});
  EXPECT_TRUE(Played(containers::TFormat::Tzx, made::Tzx({nothing})).empty());
  const auto forever = Played(containers::TFormat::Tzx, loading::NeverLoads(), 5000);
  EXPECT_EQ(forever.size(), 5000u);
}

// PZX: pulses with repeat counts and a 4-byte length, data with its own
// pulse sequences, first level and tail, and pauses at either level.
TEST(TapePlayer, PzxBlocks) {
  Bytes pulses;
  for (const unsigned word : {0x8003u, 500u, 0x8001u, 0x8000u | 1u, 0x0002u, 300u})
    made::Number(pulses, word, 2);
  Bytes data;
  made::Number(data, 0x80000000u | 3u, 4);  // 3 bits, starting high
  made::Number(data, 77, 2);                // tail
  data.push_back(1);
  data.push_back(2);
  for (const unsigned pulse : {400u, 100u, 200u}) made::Number(data, pulse, 2);
  data.push_back(0x40);  // 0, 1, 0
  Bytes pause;
  made::Number(pause, 0x80000000u | 1000u, 4);
  Bytes stop{0, 0};
  Bytes file = made::Tagged("PZXT", Bytes{1, 0});
  for (const auto& block : {made::Tagged("PULS", pulses), made::Tagged("DATA", data),
                            made::Tagged("PAUS", pause), made::Tagged("STOP", stop),
                            made::Tagged("PULS", pulses)})
    made::Append(file, block);
  TExpected expected;
  // PULS starts low: three of 500, one of 0x10002 T-states (two words), 300.
  expected.Level(500, false).Pulses({500, 500, 0x10002, 300});
  // DATA starts high: 0 is one pulse of 400; 1 two of 100 and 200; tail.
  expected.Level(400, true).Pulses({100, 200, 400, 77});
  expected.Level(1000, true);
  EXPECT_EQ(Played(containers::TFormat::Pzx, file), expected.Stretches);
}

// A PZX data block of a mebibyte of bits whose pulse sequences are empty
// plays nothing: the pulse after it plays, and the player's stack does not
// grow with the bits.
TEST(TapePlayer, PzxBitsOfNoPulses) {
  Bytes data;
  made::Number(data, 8u << 20, 4);  // 8 Mi bits, starting low, no tail
  made::Number(data, 0, 2);
  made::Append(data, Bytes{0, 0});  // both sequences empty
  made::Append(data, Bytes(1 << 20, 0xA5));
  Bytes file = made::Tagged("PZXT", Bytes{1, 0});
  made::Append(file, made::Tagged("DATA", data));
  made::Append(file, made::Tagged("PULS", Bytes{0xBC, 0x02}));
  TExpected expected;
  expected.Level(700, false);
  EXPECT_EQ(Played(containers::TFormat::Pzx, file), expected.Stretches);
}

// ---- Which screen ---------------------------------------------------------

using TScreenSpan = std::span<const std::uint8_t, tape_loader::kScreenBytes>;
TScreenSpan View(const Bytes& Screen) {
  return TScreenSpan(Screen.data(), Screen.size());
}

std::optional<tape_loader::TRom> Rom() {
  return tape_loader::LoadRom(loading::kRomPath, tape_loader::TRomKind::OpenSe);
}
// Sinclair's ROMs are not the project's: the tests read them from the
// shared folder beside it.
const std::string kSinclairRoms = SCRKIV_SHARED_DIR "/roms";
std::optional<tape_loader::TRom> SinclairRom() {
  return tape_loader::LoadRom(kSinclairRoms + "/48.rom",
                              tape_loader::TRomKind::Sinclair48);
}
std::optional<tape_loader::TRoms128> Roms128() {
  return tape_loader::FindRoms128({}, {.SinclairFolders = {kSinclairRoms}});
}

Bytes RomAsAScreen() {
  std::ifstream in(loading::kRomPath, std::ios::binary);
  Bytes rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rom.resize(tape_loader::kScreenBytes);
  return rom;
}

// Random bytes of which a fifth of the bits are set.
Bytes SparseNoise() {
  const auto random = formula::PseudoRandomBytes(tape_loader::kScreenBytes * 8, 7);
  Bytes noise(tape_loader::kScreenBytes, 0);
  for (std::size_t i = 0; i < random.size(); ++i)
    if (random[i] < 51) noise[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
  return noise;
}

// The corpus's real screens of the plain layout: its pictures (real/), and
// the screens its tapes, snapshots and disks hold, each by its name; none
// when the corpus is absent.
std::vector<std::pair<std::string, Bytes>> CorpusScreens() {
  std::vector<std::pair<std::string, Bytes>> screens;
  const std::string pictures = real::CorpusFile("real");
  if (pictures.empty()) return screens;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    std::ifstream in(entry.path(), std::ios::binary);
    screens.emplace_back(entry.path().filename().string(),
                         Bytes((std::istreambuf_iterator<char>(in)), {}));
  }
  for (const auto& container : real::Containers()) {
    screens.emplace_back(container.name, container.screen);
    screens.emplace_back(container.name + " (loaded)", container.loaded);
  }
  std::erase_if(screens, [](const auto& screen) {
    return screen.second.size() != tape_loader::kScreenBytes;
  });
  return screens;
}

// Pictures are not noise, whatever they show; bytes without a picture's
// likeness between neighbouring rows are, however many of their bits are
// set. The corpus's real screens are pictures.
TEST(ScreenChoice, NoiseIsTold) {
  for (int variant = 0; variant < 4; ++variant)
    EXPECT_FALSE(tape_loader::IsNoise(View(loading::Picture(variant)))) << variant;
  Bytes onlyColours(tape_loader::kScreenBytes, 0);
  for (std::size_t i = 6144; i < onlyColours.size(); ++i)
    onlyColours[i] = (i / 64 % 8) << 3;
  EXPECT_FALSE(tape_loader::IsNoise(View(onlyColours)));
  EXPECT_TRUE(tape_loader::IsNoise(View(formula::PseudoRandomBytes(6912, 5))));
  EXPECT_TRUE(tape_loader::IsNoise(View(SparseNoise())));
  if (Rom()) {
    EXPECT_TRUE(tape_loader::IsNoise(View(RomAsAScreen())));
  }
  Bytes colourNoise(tape_loader::kScreenBytes, 0);
  const auto random = formula::PseudoRandomBytes(768, 9);
  std::copy(random.begin(), random.end(), colourNoise.begin() + 6144);
  EXPECT_TRUE(tape_loader::IsNoise(View(colourNoise)));
  const auto screens = CorpusScreens();
  if (screens.empty()) {
    std::cout << "[ NOTE ] the corpus's screens are not tested for noise: "
              << real::ContainersAbsent() << "\n";
    return;
  }
  for (const auto& [name, screen] : screens) {
    if (name.find("random") == std::string::npos) {
      EXPECT_FALSE(tape_loader::IsNoise(View(screen))) << name;
    }
  }
  EXPECT_GE(screens.size(), 60u);
}

// A screen with Cells cells of letters (ink on paper) in one corner and
// the rest plain paper.
Bytes Lettered(std::size_t Cells, std::uint8_t Attribute) {
  Bytes screen(tape_loader::kScreenBytes, 0);
  std::fill(screen.begin() + 6144, screen.end(), Attribute);
  for (std::size_t cell = 0; cell < Cells; ++cell)
    for (int line = 1; line < 7; ++line)
      screen[formula::BitmapOffset(static_cast<int>(cell % 32) * 8,
                                   static_cast<int>(cell / 32) * 8 + line)] = 0x3C;
  return screen;
}

// A screen whose cells, all but fewer than one in sixteen, show one colour
// alone is a banner, not a loading screen: a blank, a name or a prompt;
// and so is one whose upper 22 rows are so, whatever a BASIC loader left
// in its lower screen, and one whose other cells show the ROM's
// characters (lines of text). Pictures are not, colour cells alone
// neither, a logo band on black neither; nor is any real screen of the
// corpus but those that are banners themselves: a tile test, "Fin" on
// black, a table of high scores, a sprite test, a BASIC screen or a menu,
// a name over a lower screen, the 128's Tape Loader, and black; with the
// ROM's characters known, none more.
TEST(ScreenChoice, BannersAreNotLoadingScreens) {
  struct TCase {
    const char* Name;
    Bytes Screen;
    bool Banner;
  };
  Bytes coloured(tape_loader::kScreenBytes, 0x2D);  // ink 5 on paper 5 over noise
  const auto random = formula::PseudoRandomBytes(6144, 3);
  std::copy(random.begin(), random.end(), coloured.begin());
  Bytes brightBlack(tape_loader::kScreenBytes, 0x40);
  std::fill(brightBlack.begin() + 6144, brightBlack.begin() + 6500, 0x00);
  Bytes onlyColours(tape_loader::kScreenBytes, 0);
  for (std::size_t i = 6144; i < onlyColours.size(); ++i)
    onlyColours[i] = static_cast<std::uint8_t>((i / 64 % 8) << 3);
  Bytes blackButItsFoot(tape_loader::kScreenBytes, 0);
  std::fill(blackButItsFoot.end() - 64, blackButItsFoot.end(), 0x38);
  Bytes nameOverItsFoot = Lettered(40, 0x20);  // on green
  std::fill(nameOverItsFoot.end() - 64, nameOverItsFoot.end(), 0x38);
  const TCase cases[] = {
      {"black", Bytes(tape_loader::kScreenBytes, 0), true},
      {"noise in ink and paper of one colour", coloured, true},
      {"bright black and black", brightBlack, true},
      {"a name in white on black", Lettered(13, 0x07), true},
      {"47 cells of letters on white", Lettered(47, 0x38), true},
      {"48 cells of letters on white", Lettered(48, 0x38), false},
      {"black but for a white lower screen", blackButItsFoot, true},
      {"a name on green over a white lower screen", nameOverItsFoot, true},
      {"a picture", loading::Picture(1), false},
      {"cells of colours alone", onlyColours, false},
      {"a logo band on black", loading::LogoBand(), false},
  };
  for (const auto& [name, screen, banner] : cases)
    EXPECT_EQ(tape_loader::IsBanner(View(screen)), banner) << name;
  // Lines of the ROM's characters: 96 cells of text, a banner where the
  // ROM's font is known, a screen of 96 cells of something else where not.
  const auto rom = Rom();
  std::optional<std::span<const std::uint8_t>> font;
  if (rom) {
    font = std::span<const std::uint8_t>(rom->Bytes).subspan(0x3D00, 768);
    Bytes text(tape_loader::kScreenBytes, 0);
    std::fill(text.begin() + 6144, text.end(), 0x38);
    for (int cell = 0; cell < 96; ++cell) {
      const auto character = static_cast<std::size_t>(33 + cell % 90);
      for (int line = 0; line < 8; ++line)
        text[formula::BitmapOffset(cell % 32 * 8, cell / 32 * 16 + line)] =
            (*font)[(character - 32) * 8 + static_cast<std::size_t>(line)];
    }
    EXPECT_TRUE(tape_loader::IsBanner(View(text), *font));
    EXPECT_FALSE(tape_loader::IsBanner(View(text)));
    EXPECT_FALSE(tape_loader::IsBanner(View(loading::LogoBand()), *font));
    EXPECT_FALSE(tape_loader::IsBanner(View(loading::Picture(1)), *font));
  }

  const std::set<std::string> banners = {
      "ianna-tiles_test.scr",
      "mk2-ninjajar-ending.scr",
      "genesis-title_hiscores.scr",
      "ianna-nivel02_pruebas04.scr",
      "sna/gospeccy-system_rom_loaded.sna",
      "sna/libspectrum-sp-2000.sna",
      "sna/zesarux-extras-p128.sna",
      "szx/jsspeccy3-tape_48.szx",
      "z80/zesarux-extras-demo_msgs_hilow.z80",
      "z80/zesarux-extras-p16k.z80",
      "z80/zx-m8xxx-test.z80",
      // A name on green but for a BASIC loader's white lower screen, and
      // the 128's Tape Loader: both banners by the lower screen's rule.
      "tzx/zesarux-max20_con_pantalla.tzx",
      "szx/jsspeccy3-tape_128.szx",
  };
  const auto screens = CorpusScreens();
  if (screens.empty()) {
    std::cout << "[ NOTE ] the corpus's screens are not tested as banners: "
              << real::ContainersAbsent() << "\n";
    return;
  }
  for (const auto& [name, screen] : screens) {
    EXPECT_EQ(tape_loader::IsBanner(View(screen)), banners.contains(name)) << name;
    if (font) {
      EXPECT_EQ(tape_loader::IsBanner(View(screen), *font), banners.contains(name))
          << name;
    }
  }
}

constexpr TTime kSecond = tape_loader::kTStatesPerSecond;

// Draws Screen into Shown through Choice, byte by byte, as code would.
void Draw(tape_loader::TScreenChoice& Choice, Bytes& Shown, const Bytes& Screen,
          std::size_t From = 0, std::size_t To = 6912) {
  for (std::size_t i = From; i < To; ++i) {
    Shown[i] = Screen[i];
    Choice.Wrote(i);
  }
}

// The screen shown longest wins, not the last; a small change goes on
// showing the same screen; too few bytes, a blank, noise, or the screen the
// tape started on do not count.
TEST(ScreenChoice, TheScreenShownLongest) {
  const Bytes start(6912, 0), loading = loading::Picture(0), title = loading::Picture(2);
  Bytes shown = start;
  tape_loader::TScreenChoice choice(View(start));
  Draw(choice, shown, loading);
  choice.EndOfBurst(View(shown), 1 * kSecond);
  // A tenth's less of a change five seconds on: the same screen goes on.
  Draw(choice, shown, title, 0, 600);
  choice.Frame(View(shown), 5 * kSecond);
  Draw(choice, shown, formula::PseudoRandomBytes(6912, 4));  // noise, not counted
  choice.EndOfBurst(View(shown), 9 * kSecond);
  choice.Frame(View(shown), 9 * kSecond);
  Draw(choice, shown, title);
  choice.EndOfBurst(View(shown), 10 * kSecond);
  choice.Frame(View(shown), 10 * kSecond);
  Draw(choice, shown, loading, 0, 6000);  // too few bytes for a screen
  choice.EndOfBurst(View(shown), 11 * kSecond);
  const auto chosen = choice.Chosen(View(shown), 17 * kSecond);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Bytes(chosen->begin(), chosen->end()), loading);  // 8 s, against 7 s

  tape_loader::TScreenChoice unchanged(View(loading));
  shown = loading;
  Draw(unchanged, shown, loading);
  unchanged.EndOfBurst(View(shown), kSecond);
  Draw(unchanged, shown, Bytes(6912, 0x3F));  // white on white
  EXPECT_FALSE(unchanged.Chosen(View(shown), 2 * kSecond));
}

// One burst must write a whole bitmap's worth of distinct bytes: half a
// screen, or all but one byte of it, even written twice, is no screen.
TEST(ScreenChoice, ABurstWritesMostOfTheScreen) {
  const Bytes start(tape_loader::kScreenBytes, 0), picture = loading::Picture(0);
  const struct {
    std::size_t Bytes;
    int Times;
    bool Counts;
  } cases[] = {{3456, 1, false}, {6143, 2, false}, {6144, 1, true}};
  for (const auto& [bytes, times, counts] : cases) {
    SCOPED_TRACE(bytes);
    Bytes shown = start;
    tape_loader::TScreenChoice choice(View(start));
    for (int i = 0; i < times; ++i) Draw(choice, shown, picture, 6912 - bytes, 6912);
    choice.EndOfBurst(View(shown), kSecond);
    EXPECT_EQ(choice.Chosen(View(shown), 5 * kSecond).has_value(), counts);
  }
}

// A picture put in in two passes, its pixels, then its colours a few
// seconds later over several frames, counts as the whole picture once both
// are in: over colours that hid its pixels, and over colours that showed
// them (which show it for longer than the whole picture is shown); when
// the second pass colours most cells but not the last 168, which already
// had their colours; and when the colours are copied in at once across a
// frame's end, over colours that showed the pixels and that no cell of the
// picture has, so that one frame changes more than a tenth of the screen.
TEST(ScreenChoice, PixelsThenColours) {
  const Bytes picture = loading::Picture(0);
  const struct {
    int Before;  // the colours before the second pass, or -1: white paper, with
                 // the picture's own in the cells the second pass leaves
    std::size_t Coloured, InTheFirstFrame;  // cells
  } cases[] = {{0x00, 768, 356}, {0x38, 768, 356}, {-1, 600, 356}, {0x0F, 768, 740}};
  for (const auto& [before, coloured, inTheFirstFrame] : cases) {
    SCOPED_TRACE(testing::Message() << before << ", " << inTheFirstFrame);
    Bytes start(tape_loader::kScreenBytes, 0);
    std::fill(start.begin() + 6144, start.end(),
              static_cast<std::uint8_t>(before < 0 ? 0x38 : before));
    const std::size_t colouredTo = 6144 + coloured;
    std::copy(picture.begin() + static_cast<std::ptrdiff_t>(colouredTo), picture.end(),
              start.begin() + static_cast<std::ptrdiff_t>(colouredTo));
    Bytes shown = start;
    tape_loader::TScreenChoice choice(View(start));
    Draw(choice, shown, picture, 0, 6144);
    choice.EndOfBurst(View(shown), 1 * kSecond);
    choice.Frame(View(shown), 1 * kSecond);
    Draw(choice, shown, picture, 6144, 6144 + inTheFirstFrame);
    choice.Frame(View(shown), 5 * kSecond);
    Draw(choice, shown, picture, 6144 + inTheFirstFrame, colouredTo);
    choice.Frame(View(shown), 5 * kSecond + 70000);
    choice.Frame(View(shown), 5 * kSecond + 140000);
    const auto chosen = choice.Chosen(View(shown), 8 * kSecond);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Bytes(chosen->begin(), chosen->end()), picture);
  }
}

// ---- Made tapes on the Spectrum ------------------------------------------

// How many bytes Screen differs by from the nearest of Screens.
std::size_t BytesDifferingFromNearest(const Bytes& Screen,
                                      const std::vector<Bytes>& Screens) {
  std::size_t nearest = Screen.size();
  for (const auto& other : Screens)
    nearest = std::min(nearest, tape_loader::BytesDiffering(View(Screen), View(other)));
  return nearest;
}

#define SKIP_WITHOUT_ROM()                                                            \
  do {                                                                                \
    if (!Rom())                                                                       \
      GTEST_SKIP() << "the tapes are not loaded: no 48K ROM at " << loading::kRomPath \
                   << " (Debian's opense-basic)";                                     \
  } while (false)

#define SKIP_WITHOUT_SINCLAIR_ROM()                                                  \
  do {                                                                               \
    if (!SinclairRom())                                                              \
      GTEST_SKIP() << "not loaded on Sinclair's ROM: no 48.rom in " << kSinclairRoms \
                   << " (the shared folder beside the project)";                     \
  } while (false)

tape_loader::TLoaded LoadOn(const tape_loader::TRom& Rom, const std::string& Name,
                            const Bytes& File,
                            const tape_loader::TLoadOptions& Options = {}) {
  const auto format = containers::FormatOf(Name, File);
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(*format, File, why);
  EXPECT_TRUE(player) << why;
  return tape_loader::LoadTape(Rom, std::move(*player),
                               tape_loader::FirstFileIsCode(*format, File), Options);
}
#define SKIP_WITHOUT_128K_ROMS()                                                  \
  do {                                                                            \
    if (!Roms128())                                                               \
      GTEST_SKIP() << "not loaded on a 128K: no 128-0.rom and 128-1.rom in "      \
                   << kSinclairRoms << " (the shared folder beside the project)"; \
  } while (false)

tape_loader::TLoaded LoadOn128(const std::string& Name, const Bytes& File,
                               const tape_loader::TLoadOptions& Options = {}) {
  const auto format = containers::FormatOf(Name, File);
  std::string why;
  auto player = tape_loader::TTapePlayer::Of(*format, File, why);
  EXPECT_TRUE(player) << why;
  return tape_loader::LoadTapeOn128(*Roms128(), std::move(*player), Options);
}

tape_loader::TLoaded Load(const loading::TLoadingTape& Tape,
                          const tape_loader::TLoadOptions& Options = {}) {
  return LoadOn(*Rom(), Tape.Name, Tape.File, Options);
}

// Each made tape gives its screen, or none; a tape that never loads ends at
// the limit of machine time, a finished one soon after its end.
TEST(Spectrum, MadeTapes) {
  SKIP_WITHOUT_ROM();
  for (const auto& tape : loading::LoadingTapes()) {
    SCOPED_TRACE(tape.Name);
    const auto loaded = Load(tape);
    ASSERT_EQ(loaded.Screen.has_value(), tape.Screen.has_value()) << loaded.Why;
    if (tape.Screen) {
      EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *tape.Screen);
    }
    if (tape.Name.find("never-loads") != std::string::npos) {
      EXPECT_GE(loaded.MachineTime, tape_loader::kMostMachineTime);
      EXPECT_LT(loaded.MachineTime,
                tape_loader::kMostMachineTime + tape_loader::kFrameTStates + 100);
      EXPECT_EQ(loaded.Why, "no loading screen was shown in 120 s of loading");
    } else {
      EXPECT_LT(loaded.MachineTime, tape_loader::kMostMachineTime - kSecond);
    }
  }
}

// On Sinclair's own ROM, which takes LOAD as a keyword, every made tape
// gives the same screen as on OpenSE BASIC; and the tapes made for it give
// theirs, where OpenSE BASIC gives what a Spectrum on it shows (a loader
// that checks the ROM resets the machine: no screen). A tape whose first
// file is code is loaded by LOAD "" CODE on both.
TEST(Spectrum, SinclairRom) {
  SKIP_WITHOUT_ROM();
  SKIP_WITHOUT_SINCLAIR_ROM();
  const auto sinclair = *SinclairRom();
  for (const auto& tape : loading::LoadingTapes()) {
    SCOPED_TRACE(tape.Name);
    if (!tape.Screen) continue;  // the tapes of no screen run to their limits
    const auto loaded = LoadOn(sinclair, tape.Name, tape.File);
    ASSERT_TRUE(loaded.Screen) << loaded.Why;
    EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *tape.Screen);
  }
  for (const auto& tape : loading::RomTapes()) {
    for (const auto& [rom, expected] :
         {std::pair{sinclair, tape.OnSinclair}, std::pair{*Rom(), tape.OnOpenSe}}) {
      SCOPED_TRACE(tape.Name + (rom.Kind == tape_loader::TRomKind::OpenSe
                                    ? " on OpenSE BASIC"
                                    : " on Sinclair's ROM"));
      const auto loaded = LoadOn(rom, tape.Name, tape.File);
      ASSERT_EQ(loaded.Screen.has_value(), expected.has_value()) << loaded.Why;
      if (expected) {
        EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *expected);
      }
    }
  }
}

// On the 128K, its menu's Tape Loader picked, every made tape gives the
// screen it gives on the 48K; the tapes made for it give theirs: a tape
// that tells a 48K by its memory paging, and a picture unpacked into the
// shadow screen's bank out of sight, then shown. A tape whose first file is
// code is not loaded by the menu's LOAD "".
TEST(Spectrum, The128K) {
  SKIP_WITHOUT_128K_ROMS();
  for (const auto& tape : loading::LoadingTapes()) {
    SCOPED_TRACE(tape.Name);
    if (!tape.Screen) continue;
    const auto loaded = LoadOn128(tape.Name, tape.File);
    ASSERT_TRUE(loaded.Screen) << loaded.Why;
    EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *tape.Screen);
  }
  for (const auto& tape : loading::RomTapes()) {
    SCOPED_TRACE(tape.Name);
    const auto loaded = LoadOn128(tape.Name, tape.File);
    ASSERT_EQ(loaded.Screen.has_value(), tape.On128.has_value()) << loaded.Why;
    if (tape.On128) {
      EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *tape.On128);
    }
  }
}

// A tape is loaded on the 48K, and on the 128K when the 48K shows it no
// loading screen; on the 128K first when a TZX hardware block says it does
// not run on a 48K (then its 128K screen is the thumbnail, though a 48K
// shows another); without the 128K's ROMs, on the 48K alone.
TEST(Spectrum, EachTapeOnTheMachineThatShowsIt) {
  SKIP_WITHOUT_SINCLAIR_ROM();
  SKIP_WITHOUT_128K_ROMS();
  const tape_loader::TMachines both{*SinclairRom(), Roms128()},
      only48{*SinclairRom(), std::nullopt};
  for (const auto& tape : loading::RomTapes()) {
    SCOPED_TRACE(tape.Name);
    const auto format = *containers::FormatOf(tape.Name, tape.File);
    const bool refuses =
        tape.Name == "refuses-a-48k.tzx" || tape.Name == "says-it-needs-a-128k.tzx";
    const auto expected = tape.OnSinclair && !refuses ? tape.OnSinclair : tape.On128;
    const auto loaded = tape_loader::LoadOnTheRightMachine(both, format, tape.File);
    ASSERT_EQ(loaded.Screen.has_value(), expected.has_value()) << loaded.Why;
    if (expected) {
      EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *expected);
    }
    const auto alone = tape_loader::LoadOnTheRightMachine(only48, format, tape.File);
    EXPECT_EQ(alone.Screen.has_value(), tape.OnSinclair.has_value()) << alone.Why;
    EXPECT_EQ(tape_loader::RefusesA48K(format, tape.File), refuses);
  }
  const auto banner = loading::PackedScreen(loading::Banner());
  const auto neither =
      tape_loader::LoadOnTheRightMachine(both, containers::TFormat::Tap, banner);
  EXPECT_FALSE(neither.Screen);
  EXPECT_EQ(
      neither.Why,
      "no loading screen was shown while the tape played (on the 48K and on the 128K)");
}

// The 128K's frame and its hold on the banks it shares: a loop counts its
// turns in a frame within a few of Fuse 1.6.0's count on its 128K, in bank
// 5 (1598) and paged in at 0xC000: bank 0 (1891, its fetches never held
// off) and the odd banks (1602, held off as bank 5 is).
TEST(Spectrum, TimingInThe128KsSharedMemory) {
  SKIP_WITHOUT_128K_ROMS();
  const Bytes picture = loading::Picture(2);
  const auto turnsOf = [&](const Bytes& File) {
    const auto loaded = LoadOn128("turns.tap", File);
    EXPECT_TRUE(loaded.Screen) << loaded.Why;
    return loaded.Screen ? (*loaded.Screen)[0] | (*loaded.Screen)[1] << 8 : 0;
  };
  EXPECT_NEAR(turnsOf(loading::TurnsInSharedMemory(picture)), 1598, 10);
  for (const auto& [bank, fuses] :
       {std::pair{0, 1891}, std::pair{1, 1602}, std::pair{3, 1602}, std::pair{7, 1602}}) {
    SCOPED_TRACE("bank " + std::to_string(bank));
    EXPECT_NEAR(turnsOf(loading::TurnsInBank(picture, static_cast<std::uint8_t>(bank))),
                fuses, 5);
  }
}

// The keys typed for LOAD "" and LOAD "" CODE, as each editor takes them.
TEST(Spectrum, LoadCommandAsEachEditorTakesIt) {
  using tape_loader::TKey;
  const TKey caps{0, 0}, symbol{7, 1}, enter{6, 0}, space{7, 0}, j{6, 3}, i{5, 2};
  const TKey l{6, 1}, o{5, 1}, a{1, 0}, d{1, 2}, p{5, 0}, c{0, 3}, e{2, 2};
  using TPresses = std::vector<tape_loader::TPress>;
  const tape_loader::TPress quote{symbol, p};
  EXPECT_EQ(tape_loader::LoadCommand(tape_loader::TEditor::Keywords, false),
            (TPresses{{j}, quote, quote, {enter}}));
  EXPECT_EQ(tape_loader::LoadCommand(tape_loader::TEditor::Keywords, true),
            (TPresses{{j}, quote, quote, {caps, symbol}, {i}, {enter}}));
  EXPECT_EQ(tape_loader::LoadCommand(tape_loader::TEditor::Letters, false),
            (TPresses{{l}, {o}, {a}, {d}, {space}, quote, quote, {enter}}));
  EXPECT_EQ(tape_loader::LoadCommand(tape_loader::TEditor::Letters, true),
            (TPresses{{l},
                      {o},
                      {a},
                      {d},
                      {space},
                      quote,
                      quote,
                      {space},
                      {c},
                      {o},
                      {d},
                      {e},
                      {enter}}));
}

// Loaders that keep writing while their screen shows: a countdown that
// rewrites a cell every frame, figures that move over the screen, a logo
// band drawn on a black screen after it was cleared. Each shows its screen
// for over a minute while the game loads, after a title shown for three
// seconds: the screen is one of those it shows, with the countdown's digit
// or the figures where they were. A black screen but for the strip along
// its foot is none.
TEST(Spectrum, LoadersThatKeepWriting) {
  SKIP_WITHOUT_ROM();
  for (const auto& tape : loading::WritingWhileShownTapes()) {
    SCOPED_TRACE(tape.Name);
    const auto loaded = LoadOn(*Rom(), tape.Name, tape.File);
    ASSERT_EQ(loaded.Screen.has_value(), tape.Screen.has_value()) << loaded.Why;
    if (!loaded.Screen) continue;
    const Bytes shown(loaded.Screen->begin(), loaded.Screen->end());
    std::vector<Bytes> right = tape.AlsoRight;
    right.push_back(*tape.Screen);
    EXPECT_TRUE(tape.Right(shown))
        << BytesDifferingFromNearest(shown, right) << " bytes from the nearest";
  }
}

// Without flash loading, the ROM reads every block edge by edge, and the
// screen is the same.
TEST(Spectrum, EdgeByEdge) {
  SKIP_WITHOUT_ROM();
  const auto tapes = loading::LoadingTapes();
  const auto loaded = Load(tapes[0], {.FlashLoading = false});
  EXPECT_FALSE(loaded.FlashLoaded);
  ASSERT_TRUE(loaded.Screen) << loaded.Why;
  EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), *tapes[0].Screen);
  EXPECT_TRUE(Load(tapes[0]).FlashLoaded);
}

// Every block of a tape stored as a turbo block of the ROM's own timings:
// the ROM reads each edge by edge, whatever the length of its pilot (it
// needs 256 pulses of it after its first edges), and with a pause or none.
TEST(Spectrum, TurboBlocksWithAnyPilot) {
  SKIP_WITHOUT_ROM();
  const Bytes picture = loading::Picture(1);
  for (const unsigned pilot : {3223u, 3500u, 4000u, 5000u, 6000u, 8063u})
    for (const unsigned pauseMs : {0u, 1000u}) {
      SCOPED_TRACE(std::to_string(pilot) + " pulses of pilot, " +
                   std::to_string(pauseMs) + " ms pause");
      const auto loaded =
          Load({"turbo.tzx", loading::TurboAtRomSpeed(picture, pilot, pauseMs), picture});
      ASSERT_TRUE(loaded.Screen) << loaded.Why;
      EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), picture);
    }
}

// A block reaches the ROM, or a loader of the tape's own, stored in any of
// the ways tapes store it: the ROM loads the screen in halves from blocks
// that go straight into memory in turn with blocks so stored, read edge by
// edge; a copy of the ROM's loader in RAM reads the screen so stored.
TEST(Spectrum, EveryWayOfStoringABlock) {
  SKIP_WITHOUT_ROM();
  const Bytes picture = loading::Picture(2);
  for (const auto stored : loading::kEveryStorage) {
    std::vector<std::pair<std::string, Bytes>> tapes;
    for (const std::size_t offset : {0u, 1u})
      tapes.emplace_back("in halves, from block " + std::to_string(offset),
                         loading::ScreenInHalvesStored(picture, stored, offset));
    tapes.emplace_back("by its own loader", *loading::TurboLoaded(picture, stored));
    for (const auto& [how, file] : tapes) {
      SCOPED_TRACE(loading::NameOf(stored) + ", " + how);
      const auto loaded = Load({"stored.tzx", file, picture});
      ASSERT_TRUE(loaded.Screen) << loaded.Why;
      EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), picture);
    }
  }
}

// A copy of the ROM's loader in the memory the ULA shares (at 24576) runs
// slower there, its every fetch held off: its edge loop is never done at
// once as if it were not, and it reads its turbo block as it does turn by
// turn, to the same screen at the same moment.
TEST(Spectrum, EdgeLoopInSharedMemory) {
  SKIP_WITHOUT_ROM();
  const Bytes picture = loading::Picture(2);
  const auto tape = loading::TurboLoaded(picture, std::nullopt, 24576);
  ASSERT_TRUE(tape);
  const auto skipped = LoadOn(*Rom(), "shared.tzx", *tape);
  const auto everyTurn = LoadOn(*Rom(), "shared.tzx", *tape, {.SkipEdgeLoops = false});
  ASSERT_EQ(skipped.Screen.has_value(), everyTurn.Screen.has_value()) << skipped.Why;
  if (skipped.Screen) {
    EXPECT_EQ(*skipped.Screen, *everyTurn.Screen);
  }
  EXPECT_EQ(skipped.MachineTime, everyTurn.MachineTime);
}

// A block that goes straight into memory leaves the registers as the ROM's
// loading routine, reading it edge by edge, leaves them: the flag and the
// checksum checked, A and the flags, B, DE, HL and IX (the code writes them
// over the picture's first bytes; R and C are the loop's own, and differ).
// Turns of the edge loop done at once leave every register, R and C too, as
// the turns themselves would.
TEST(Spectrum, RegistersAsTheRomLeavesThem) {
  SKIP_WITHOUT_ROM();
  const Bytes picture = loading::Picture(1);
  const loading::TLoadingTape tape{"registers.tap",
                                   loading::RegistersAfterLoading(picture), std::nullopt};
  const auto registers = [&](const tape_loader::TLoadOptions& options) {
    const auto loaded = Load(tape, options);
    EXPECT_TRUE(loaded.Screen) << loaded.Why;
    if (!loaded.Screen) return Bytes{};
    EXPECT_EQ(Bytes(loaded.Screen->begin() + 10, loaded.Screen->end()),
              Bytes(picture.begin() + 10, picture.end()));
    return Bytes(loaded.Screen->begin(), loaded.Screen->begin() + 10);
  };
  const Bytes skipped = registers({.FlashLoading = false}),
              everyTurn = registers({.FlashLoading = false, .SkipEdgeLoops = false});
  Bytes flashed = registers({});
  EXPECT_EQ(skipped, everyTurn);
  ASSERT_EQ(flashed.size(), 10u);
  flashed[2] = skipped[2];  // R
  EXPECT_EQ(flashed, skipped);
}

// The BASIC loader and the LOAD command: LOAD "" CODE is typed only for a
// tape whose first file is code.
// A player is moved, never copied, and takes no bytes that die with the
// call: it plays from them.
static_assert(!std::is_copy_constructible_v<tape_loader::TTapePlayer>);
static_assert(std::is_move_constructible_v<tape_loader::TTapePlayer>);
template <class TFile>
constexpr bool kPlayerTakes = requires(std::string why) {
  tape_loader::TTapePlayer::Of(containers::TFormat::Tap, std::declval<TFile>(), why);
};
template <class TFile>
constexpr bool kReaderTakes = requires {
  containers::TapeEntries(containers::TFormat::Tap, std::declval<TFile>());
};
static_assert(kPlayerTakes<const Bytes&> && !kPlayerTakes<Bytes>);
static_assert(kReaderTakes<const Bytes&> && !kReaderTakes<Bytes>);

TEST(Spectrum, FirstFileIsCode) {
  const auto code = made::Tap(loading::CodeFile(32768, Bytes(10, 0)));
  EXPECT_TRUE(tape_loader::FirstFileIsCode(containers::TFormat::Tap, code));
  EXPECT_FALSE(tape_loader::FirstFileIsCode(
      containers::TFormat::Tap, made::Tap(loading::Program({loading::LoadCode()}))));
  EXPECT_FALSE(tape_loader::FirstFileIsCode(containers::TFormat::Tap,
                                            made::Tap({made::Data(Bytes(17, 3))})));
}

// genesis's tape, whose own turbo loader reads a packed loading screen: the
// screen of the game's repository.
TEST(Spectrum, RealTapes) {
  SKIP_WITHOUT_ROM();
  SKIP_WITHOUT_REAL_CONTAINERS();
  for (const auto& container : real::Containers()) {
    if (container.loaded.empty()) continue;
    SCOPED_TRACE(container.name);
    const auto loaded = Load({container.name, container.file, std::nullopt});
    ASSERT_TRUE(loaded.Screen) << loaded.Why;
    EXPECT_EQ(Bytes(loaded.Screen->begin(), loaded.Screen->end()), container.loaded);
  }
}

// ---- Memory ---------------------------------------------------------------

// The 128K's paging: the bank at 0xC000, the screen shown (bank 5, or 7),
// the ROM, and the lock, which holds everything until a reset; writes land
// on the screen wherever its bank is seen, and only there; the ROM is
// never written; the banks the ULA shares (the odd ones) are held off.
// The 48K's memory never pages.
TEST(Memory, PagingAsThe128KsPortSetsIt) {
  using tape_loader::TMemory, tape_loader::TModel;
  tape_loader::TRomBytes editor{}, basic{};
  editor.fill(0xE0);
  basic.fill(0xB1);
  const tape_loader::TRomBytes* roms[] = {&editor, &basic};
  TMemory memory(TModel::Spectrum128, roms);
  EXPECT_EQ(memory.Read(0x0000), 0xE0);
  EXPECT_FALSE(memory.TapeRomIn());
  EXPECT_EQ(memory.Write(0x4001, 1), std::optional<std::size_t>(1));
  EXPECT_EQ(memory.Write(0x5B00, 1), std::nullopt);  // past the screen
  EXPECT_FALSE(memory.Page(0x17));                   // bank 7 at 0xC000, ROM 1
  EXPECT_TRUE(memory.IsContended(0xC000));           // an odd bank, as 5 is
  EXPECT_EQ(memory.Read(0x0000), 0xB1);
  EXPECT_TRUE(memory.TapeRomIn());
  EXPECT_EQ(memory.Write(0xC002, 0x22), std::nullopt);  // the shadow screen, not shown
  EXPECT_EQ(memory.Write(0x0003, 0x33), std::nullopt);
  EXPECT_EQ(memory.Read(0x0003), 0xB1);
  EXPECT_TRUE(memory.Page(0x1F));  // the shadow screen shown
  EXPECT_EQ(memory.Screen()[2], 0x22);
  EXPECT_EQ(memory.Write(0xC004, 4), std::optional<std::size_t>(4));
  EXPECT_EQ(memory.Write(0x4004, 4), std::nullopt);
  EXPECT_TRUE(memory.Page(0x15));  // bank 5 at 0xC000 as well as 0x4000
  EXPECT_EQ(memory.Read(0xC001), 1);
  EXPECT_EQ(memory.Write(0xC005, 5), std::optional<std::size_t>(5));
  EXPECT_TRUE(memory.IsContended(0x4000) && memory.IsContended(0xC000));
  EXPECT_FALSE(memory.IsContended(0x8000) || memory.IsContended(0x0000));
  EXPECT_FALSE(memory.Page(0x11));  // bank 1, odd too
  EXPECT_TRUE(memory.IsContended(0xC000));
  EXPECT_FALSE(memory.Page(0x22));  // bank 2, and the lock
  EXPECT_FALSE(memory.IsContended(0xC000));
  EXPECT_FALSE(memory.Page(0x1F));
  EXPECT_EQ(memory.Read(0xC000), memory.Read(0x8000));  // bank 2 still
  EXPECT_EQ(memory.Read(0x0000), 0xE0);

  TMemory memory48(TModel::Spectrum48, std::span(roms, 1));
  EXPECT_FALSE(memory48.Page(0x1F));
  EXPECT_EQ(memory48.Write(0xC002, 2), std::nullopt);
  EXPECT_EQ(memory48.Write(0x4002, 2), std::optional<std::size_t>(2));
  EXPECT_TRUE(memory48.IsContended(0x7FFF));
  EXPECT_FALSE(memory48.IsContended(0xC000));
  EXPECT_TRUE(memory48.TapeRomIn());
}

// ---- The ROMs ---------------------------------------------------------------

// FIPS 180's examples, and lengths about the ends of a 64-byte block,
// where the padding takes one block or two (digests from Python's hashlib).
TEST(Roms, Sha1) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
      {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
      {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
  };
  for (const auto& [text, digest] : cases) {
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(tape_loader::HexOf(tape_loader::Sha1(bytes)), digest) << text.size();
  }
}

// Sinclair's ROM is taken from a file offered or from a system folder, only
// where its bytes are the known dump's; anything else named so (OpenSE's
// bytes, the dump and a byte more, a folder, a pipe that no one writes) is
// passed by, and OpenSE BASIC is taken; without either there is none.
TEST(Roms, SinclairRomOnlyWhereItsDigestIsKnown) {
  SKIP_WITHOUT_ROM();
  SKIP_WITHOUT_SINCLAIR_ROM();
  using tape_loader::TRomKind;
  const auto sinclair = SinclairRom()->Bytes;
  const auto opense = Rom()->Bytes;
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "system");
  std::filesystem::create_directories(dir.path() / "right");
  const std::string right = dir.Write("right/48.rom", sinclair);
  const std::string openseNamed = dir.Write("opense-as-48.rom", opense);
  Bytes longer(sinclair.begin(), sinclair.end());
  longer.push_back(0);
  const std::string tooLong = dir.Write("longer.rom", longer);
  const std::string folder = (dir.path() / "system").string();
  const std::string pipe = (dir.path() / "pipe.rom").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string opensePath = loading::kRomPath, missing = folder + "/missing.rom";
  struct TCase {
    std::vector<std::string> Offered, Folders;
    std::string OpenSe;
    std::optional<TRomKind> Kind;
  };
  const TCase cases[] = {
      {{}, {folder}, opensePath, TRomKind::OpenSe},
      {{right}, {folder}, opensePath, TRomKind::Sinclair48},
      {{}, {(dir.path() / "right").string()}, opensePath, TRomKind::Sinclair48},
      {{openseNamed, tooLong, folder, pipe, missing},
       {folder},
       opensePath,
       TRomKind::OpenSe},
      {{tooLong, right}, {folder}, opensePath, TRomKind::Sinclair48},
      {{right}, {}, missing, TRomKind::Sinclair48},
      {{openseNamed}, {folder}, missing, std::nullopt},
  };
  for (const auto& test : cases) {
    std::string why;
    const auto rom = tape_loader::ChooseRom(
        test.Offered, why, {.SinclairFolders = test.Folders, .OpenSe = test.OpenSe});
    SCOPED_TRACE(::testing::PrintToString(test.Offered) + " " + test.OpenSe);
    ASSERT_EQ(rom.has_value(), test.Kind.has_value()) << why;
    if (!rom) {
      EXPECT_EQ(why, "no 48K ROM at " + missing);
      continue;
    }
    EXPECT_EQ(rom->Kind, *test.Kind);
    EXPECT_EQ(rom->Bytes, *test.Kind == TRomKind::OpenSe ? opense : sinclair);
  }
}

}  // namespace

// Code in the memory the ULA shares with the screen is held off while the
// ULA reads it: a loop counts the turns it makes in a frame within a few of
// Fuse's count on the same tape (1575, against 1966 when nothing is held
// off), its accesses and the inner T-states of its jump held off.
TEST(Spectrum, TimingInSharedMemory) {
  SKIP_WITHOUT_ROM();
  const Bytes picture = loading::Picture(2);
  const auto loaded =
      Load({"turns.tap", loading::TurnsInSharedMemory(picture), std::nullopt});
  ASSERT_TRUE(loaded.Screen) << loaded.Why;
  const auto turns =
      static_cast<unsigned>((*loaded.Screen)[0] | (*loaded.Screen)[1] << 8);
  EXPECT_NEAR(turns, 1575, 10);
  EXPECT_EQ(Bytes(loaded.Screen->begin() + 2, loaded.Screen->end()),
            Bytes(picture.begin() + 2, picture.end()));
}

// The ULA's hold on the processor and the floating bus, at the T-states
// that Fuse and tests on real machines give: the first held-off access at
// 14335 after the interrupt (6, 5, 4, 3, 2, 1, 0, 0 through each eight
// T-states, 128 of each 224-T-state line, 192 lines), and an I/O cycle held
// as its address and port say (C:1 C:3 for the ULA's port at a contended
// address, N:1 C:3 at another; C:1 C:1 C:1 C:1 for another port at a
// contended address, N:4 at another); the first screen byte on the bus at
// 14338: pixels, colours, the next pixels, the next colours, then idle.
TEST(Ula, HoldsAndTheFloatingBusAsTimedOnTheMachine) {
  namespace ula = tape_loader::ula;
  constexpr tape_loader::TTime kFirst = 14335, kLine = 224, kFrame = 69888;
  const std::pair<tape_loader::TTime, unsigned> delays[] = {
      {kFirst - 1, 0},           {kFirst, 6},
      {kFirst + 1, 5},           {kFirst + 5, 1},
      {kFirst + 6, 0},           {kFirst + 7, 0},
      {kFirst + 8, 6},           {kFirst + 120, 6},
      {kFirst + 127, 0},         {kFirst + 128, 0},
      {kFirst + kLine, 6},       {kFirst + 191 * kLine + 3, 3},
      {kFirst + 192 * kLine, 0}, {kFrame + kFirst + 2, 4},
  };
  for (const auto& [when, delay] : delays)
    EXPECT_EQ(ula::ContentionDelay(when), delay) << when;
  const std::tuple<std::uint16_t, tape_loader::TTime, tape_loader::TTime> ports[] = {
      {0x00FE, kFirst, kFirst + 3 + 5},        // N:1, then held 5 at 14336
      {0x7FFE, kFirst, kFirst + 6 + 3},        // held 6, then at 14342 none
      {0x00FF, kFirst, kFirst + 3},            // never held
      {0x40FF, kFirst, kFirst + 6 + 3 + 6},    // held 6, none at 14342, 6 at 14343
      {0x7FFE, kFirst - 20, kFirst - 20 + 3},  // the border: never held
  };
  for (const auto& [port, start, sampled] : ports)
    EXPECT_EQ(ula::PortSampled(port, start), sampled)
        << std::hex << port << std::dec << " " << start;

  Bytes screen(formula::kScreenBytes, 0);
  screen[0] = 0x11, screen[formula::kBitmapBytes] = 0x22;
  screen[1] = 0x33, screen[formula::kBitmapBytes + 1] = 0x44;
  screen[2] = 0x55, screen[formula::BitmapOffset(0, 1)] = 0x66;
  screen[formula::BitmapOffset(8 * 31, 191)] = 0x77;
  const std::span<const std::uint8_t, formula::kScreenBytes> view(screen.data(),
                                                                  screen.size());
  const std::pair<tape_loader::TTime, std::uint8_t> bus[] = {
      {14337, 0xFF},
      {14338, 0x11},
      {14339, 0x22},
      {14340, 0x33},
      {14341, 0x44},
      {14342, 0xFF},
      {14345, 0xFF},
      {14346, 0x55},
      {14338 + kLine, 0x66},
      {14338 + 191 * kLine + 15 * 8 + 2, 0x77},
      {14338 + 192 * kLine, 0xFF},
      {kFrame + 14338, 0x11},
  };
  for (const auto& [when, byte] : bus)
    EXPECT_EQ(ula::FloatingBus(when, view), byte) << when;

  // The 128K's, as Fuse times it: 14361 and 228-T-state lines, a frame of
  // 70908; the bus three T-states after the first hold.
  constexpr tape_loader::TTime kFirst128 = 14361, kLine128 = 228, kFrame128 = 70908;
  const std::pair<tape_loader::TTime, unsigned> delays128[] = {
      {kFirst128 - 1, 0},
      {kFirst128, 6},
      {kFirst128 + 7, 0},
      {kFirst128 + 127, 0},
      {kFirst128 + 224, 0},
      {kFirst128 + kLine128, 6},
      {kFirst128 + kLine128 + 1, 5},
      {kFirst128 + 191 * kLine128 + 2, 4},
      {kFirst128 + 192 * kLine128, 0},
      {kFrame128 + kFirst128, 6},
      {kFrame128 - 1, 0},
  };
  for (const auto& [when, delay] : delays128)
    EXPECT_EQ(ula::ContentionDelay(when, ula::k128K), delay) << "128K " << when;
  const std::pair<tape_loader::TTime, std::uint8_t> bus128[] = {
      {14363, 0xFF},       {14364, 0x11},
      {14365, 0x22},       {14364 + kLine128, 0x66},
      {14364 + 224, 0xFF}, {kFrame128 + 14364, 0x11},
  };
  for (const auto& [when, byte] : bus128)
    EXPECT_EQ(ula::FloatingBus(when, view, ula::k128K), byte) << "128K " << when;
}
