// Tapes whose loading screen only a running Spectrum shows, as the tests
// make them: a BASIC loader, then code of the tape's own that puts the
// screen together (from halves, from a packed copy, from a turbo block it
// reads itself), and tapes that never show one. The code is Z80 machine
// code, written out below byte by byte with its assembly beside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "containers_made.h"
#include "screen_formula.h"

namespace loading {

using made::Bytes;

inline constexpr char kRomPath[] = "/usr/share/spectrum-roms/opense.rom";

// A picture, not noise: horizontal bands crossed by a ring, in colours
// that change from column to column of cells. Variant changes the bands.
inline Bytes Picture(int variant) {
  Bytes screen(formula::kScreenBytes, 0);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const int dx = x - 128, dy = y - 96, distance = dx * dx + dy * dy;
      const bool band = (y / (6 + variant) + x / 64) % 2 == 0;
      const bool ring = distance > 40 * 40 && distance < 70 * 70;
      if (band != ring)
        screen[formula::BitmapOffset(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  for (int cell = 0; cell < 768; ++cell) {
    const auto ink = static_cast<std::uint8_t>((cell % 32 / 4 + variant) % 8);
    screen[formula::kBitmapBytes + static_cast<std::size_t>(cell)] =
        static_cast<std::uint8_t>((7 - ink) << 3 | ink | (cell / 32 % 2 ? 0x40 : 0));
  }
  return screen;
}

// ---- BASIC ----------------------------------------------------------------

inline constexpr std::uint8_t kLoad = 0xEF, kCode = 0xAF, kRandomize = 0xF9, kUsr = 0xC0,
                              kGoTo = 0xEC, kCls = 0xFB;

// A number in a line: its digits, then 0x0E and its 5-byte integer form.
inline Bytes Number(unsigned value) {
  const std::string digits = std::to_string(value);
  Bytes bytes(digits.begin(), digits.end());
  for (const unsigned byte : {0x0Eu, 0u, 0u, value & 0xFF, value >> 8, 0u})
    bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

// LOAD "" CODE, as its tokens.
inline Bytes LoadCode() { return {kLoad, '"', '"', kCode}; }
// RANDOMIZE USR address.
inline Bytes RandomizeUsr(unsigned address) {
  Bytes bytes{kRandomize, kUsr};
  made::Append(bytes, Number(address));
  return bytes;
}

// A program of one line, 10, of statements joined by ":", saved to start
// at line 10: its header and data blocks.
inline std::vector<Bytes> Program(const std::vector<Bytes>& statements) {
  Bytes text;
  for (const auto& statement : statements) {
    if (!text.empty()) text.push_back(':');
    made::Append(text, statement);
  }
  text.push_back(0x0D);
  Bytes program{0, 10};  // the line number, high byte first
  made::Number(program, static_cast<std::uint32_t>(text.size()), 2);
  made::Append(program, text);
  const auto length = static_cast<unsigned>(program.size());
  return {made::Header(0, "loader", length, 10, length), made::Data(program)};
}

// A CODE file: its header and data blocks.
inline std::vector<Bytes> CodeFile(unsigned address, const Bytes& bytes) {
  return {made::Header(3, "code", static_cast<unsigned>(bytes.size()), address),
          made::Data(bytes)};
}

inline void Add(std::vector<Bytes>& tape, const std::vector<Bytes>& blocks) {
  tape.insert(tape.end(), blocks.begin(), blocks.end());
}

// LD B,Frames; wait: HALT; DJNZ wait.
inline Bytes WaitFrames(std::uint8_t frames) { return {0x06, frames, 0x76, 0x10, 0xFD}; }

// Code followed, from Offset on, by Data.
inline Bytes CodeWith(Bytes code, std::size_t offset, const Bytes& data) {
  code.resize(offset, 0);
  made::Append(code, data);
  return code;
}

// ---- Tapes ----------------------------------------------------------------

// A stray data block that holds what a program's header holds: the ROM,
// looking for a header, must pass it by its flag.
inline Bytes StrayBlock() {
  const Bytes header = made::Header(0, "stray", 5, 0);
  return made::Data(Bytes(header.begin() + 1, header.end() - 1));
}

// LOAD "" CODE three times: the picture's halves at 32768 and 36224, then
// code at 49152 that copies them to the screen; a stray block first. The
// blocks, as the ROM saves them.
inline std::vector<Bytes> ScreenInHalvesBlocks(const Bytes& picture) {
  const Bytes copy = {
      0x21, 0x00, 0x80,  // LD HL,32768
      0x11, 0x00, 0x40,  // LD DE,16384
      0x01, 0x00, 0x1B,  // LD BC,6912
      0xED, 0xB0,        // LDIR
      0x18, 0xFE,        // JR $
  };
  std::vector<Bytes> tape{StrayBlock()};
  Add(tape, Program({LoadCode(), LoadCode(), LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(32768, Bytes(picture.begin(), picture.begin() + 3456)));
  Add(tape, CodeFile(36224, Bytes(picture.begin() + 3456, picture.end())));
  Add(tape, CodeFile(49152, copy));
  return tape;
}
inline Bytes ScreenInHalves(const Bytes& picture) {
  return made::Tap(ScreenInHalvesBlocks(picture));
}

// ScreenInHalves with the second half's checksum wrong: the ROM stops with
// "R Tape loading error", and the halves are never copied to the screen.
inline Bytes BadChecksum(const Bytes& picture) {
  auto blocks = ScreenInHalvesBlocks(picture);
  blocks[6].back() ^= 0x01;  // the second half's data block
  return made::Tap(blocks);
}

// Runs of equal bytes as (count, byte) pairs, a run at most 255 long.
inline Bytes RunLengths(const Bytes& bytes) {
  Bytes packed;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t run = 1;
    while (at + run < bytes.size() && run < 255 && bytes[at + run] == bytes[at]) ++run;
    packed.push_back(static_cast<std::uint8_t>(run));
    packed.push_back(bytes[at]);
    at += run;
  }
  return packed;
}

// LD HL,Address; LD DE,16384: from Address to the screen.
inline Bytes FromToTheScreen(unsigned address) {
  return {0x21, std::uint8_t(address), std::uint8_t(address >> 8), 0x11, 0x00, 0x40};
}

// Code that unpacks runs (as RunLengths writes them) at Address to the
// screen's 6912 bytes, or to To's.
inline Bytes UnpackToTheScreen(unsigned address, unsigned to = 16384) {
  const auto end = static_cast<std::uint8_t>((to + 6912) >> 8);
  Bytes code = {
      0x21, std::uint8_t(address), std::uint8_t(address >> 8),
      0x11, std::uint8_t(to),      std::uint8_t(to >> 8)};  // LD HL,address; LD DE,to
  made::Append(code, Bytes{
                         0x46,        // next:  LD B,(HL): the count
                         0x23,        //        INC HL
                         0x7E,        //        LD A,(HL): the byte
                         0x23,        //        INC HL
                         0x12,        // fill:  LD (DE),A
                         0x13,        //        INC DE
                         0x10, 0xFC,  //        DJNZ fill
                         0x7A,        //        LD A,D
                         0xFE, end,   //        CP end: past the last byte?
                         0x20, 0xF3,  //        JR NZ,next
                     });
  return code;
}

// The picture packed by runs, with code at 49152 that unpacks it to the
// screen.
inline Bytes PackedScreen(const Bytes& picture) {
  Bytes unpack = UnpackToTheScreen(49184);
  made::Append(unpack, Bytes{0x18, 0xFE});  // JR $
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, CodeWith(unpack, 32, RunLengths(picture))));
  return made::Tap(tape);
}

// Code that calls the ROM's loading routine for a headerless data block of
// Length bytes at Address.
inline Bytes LoadBlockAt(unsigned address, unsigned length) {
  return {0xDD,
          0x21,
          std::uint8_t(address),
          std::uint8_t(address >> 8),  // LD IX,address
          0x11,
          std::uint8_t(length),
          std::uint8_t(length >> 8),  // LD DE,length
          0x3E,
          0xFF,  // LD A,0xFF
          0x37,  // SCF: load
          0xCD,
          0x56,
          0x05};  // CALL the ROM's loading routine
}

// A headerless block of Data with a byte after its checksum, as some
// tapes have: no block is a screen's length, so only loading finds it.
inline Bytes UnguessableBlock(const Bytes& data) {
  Bytes block = made::Data(data);
  block.push_back(0x55);
  return block;
}

// Code that copies a screen's bytes from Address to the screen, then waits
// for ever.
inline Bytes CopyToTheScreen(unsigned address) {
  Bytes code = FromToTheScreen(address);
  made::Append(code, Bytes{
                         0x01, 0x00, 0x1B,  // LD BC,6912
                         0xED, 0xB0,        // LDIR
                         0x18, 0xFE,        // JR $
                     });
  return code;
}

// Code at 49152 that waits for a frame to start, calls the ROM's loading
// routine for a headerless block with the picture at 32768 (the block goes
// straight into memory), and copies it to the screen at once, over two
// frames: the copy is one burst, however a frame cuts it.
inline Bytes LoadedByItsCode(const Bytes& picture) {
  Bytes load = {
      0xFB,  // EI
      0x76,  // HALT: a frame starts
  };
  made::Append(load, LoadBlockAt(32768, 6912));
  made::Append(load, CopyToTheScreen(32768));
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, load));
  // A byte after the checksum, as in the turbo tape: no block is a
  // screen's length, so only loading finds the picture.
  Bytes block = made::Data(picture);
  block.push_back(0x55);
  tape.push_back(block);
  return made::Tap(tape);
}

// A loader's banner: a name in white letters two cells high on black, and
// a prompt at the foot; the rest black.
inline Bytes Banner() {
  Bytes screen(formula::kScreenBytes, 0);
  const auto letter = [&](int column, int row) {
    for (int line = 1; line < 8; ++line)
      screen[formula::BitmapOffset(column * 8, row * 8 + line)] = 0x66;
    screen[formula::kBitmapBytes + static_cast<std::size_t>(row * 32 + column)] = 0x47;
  };
  for (int column = 12; column < 20; ++column) letter(column, 10), letter(column, 11);
  for (int column = 0; column < 7; ++column) letter(column, 23);
  return screen;
}

// Code at 49152 that loads the picture at 32768 with the ROM's loading
// routine, writes over its first 10 bytes the registers the routine left
// (F, A, R in place of C, B, E, D, L, H, and IX), then copies it to the
// screen.
inline Bytes RegistersAfterLoading(const Bytes& picture) {
  Bytes code = LoadBlockAt(32768, 6912);
  made::Append(code, Bytes{
                         0xDD, 0xE5,        // PUSH IX
                         0xE5,              // PUSH HL
                         0xD5,              // PUSH DE
                         0xC5,              // PUSH BC
                         0xF5,              // PUSH AF
                         0x21, 0x00, 0x00,  // LD HL,0
                         0x39,              // ADD HL,SP
                         0x11, 0x00, 0x80,  // LD DE,32768
                         0x01, 0x0A, 0x00,  // LD BC,10
                         0xED, 0xB0,        // LDIR
                         0xED, 0x5F,        // LD A,R
                         0x32, 0x02, 0x80,  // LD (32770),A: over C
                     });
  made::Append(code, CopyToTheScreen(32768));
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, code));
  tape.push_back(UnguessableBlock(picture));
  return made::Tap(tape);
}

// Code at 49152 that loads the picture straight onto the screen (black on
// black first), then its colours in a second block; the blocks a few
// seconds apart.
inline Bytes PixelsThenColours(const Bytes& picture) {
  Bytes code = {
      0x21, 0x00, 0x58,  // LD HL,22528: the colours
      0x11, 0x01, 0x58,  // LD DE,22529
      0x01, 0xFF, 0x02,  // LD BC,767
      0x36, 0x00,        // LD (HL),0: black on black
      0xED, 0xB0,        // LDIR
  };
  made::Append(code, LoadBlockAt(16384, 6144));
  made::Append(code, LoadBlockAt(22528, 768));
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, code));
  tape.push_back(UnguessableBlock(Bytes(picture.begin(), picture.begin() + 6144)));
  tape.push_back(UnguessableBlock(Bytes(picture.begin() + 6144, picture.end())));
  Bytes tap = made::Tap(tape);
  return tap;
}

// Code at 49152 that loads the picture onto the screen, shows it for two
// seconds, then unpacks its banner over it and loads the game, a long
// block (80 s of tape): the banner is shown longest.
inline Bytes BannerWhileTheGameLoads(const Bytes& picture) {
  Bytes code = LoadBlockAt(16384, 6912);
  made::Append(code, Bytes{
                         0x06, 0x64,  //        LD B,100
                         0x76,        // wait:  HALT
                         0x10, 0xFD,  //        DJNZ wait
                     });
  made::Append(code, UnpackToTheScreen(49408));  // the banner
  made::Append(code, LoadBlockAt(28000, 20000));
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, CodeWith(code, 256, RunLengths(Banner()))));
  tape.push_back(UnguessableBlock(picture));
  tape.push_back(made::Data(Bytes(20000, 0)));
  return made::Tap(tape);
}

// Code at 49152 that loads a headerless block of a screen's length at the
// ROM's speed, Stored, to 32768, where it is not seen, and unpacks Shown to
// the screen: the block is only a guess at the loading screen, and a wrong one.
inline Bytes WrongGuess(const Bytes& stored, const Bytes& shown) {
  Bytes code = LoadBlockAt(32768, 6912);
  made::Append(code, UnpackToTheScreen(49408));  // Shown
  made::Append(code, Bytes{0x18, 0xFE});         // JR $
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, CodeWith(code, 256, RunLengths(shown))));
  tape.push_back(made::Data(stored));
  return made::Tap(tape);
}

// The ROM's loading routine, 0x0556 to 0x0604, copied to Address: its
// calls and jumps within itself moved with it. Nothing when the ROM is not
// installed.
inline std::optional<Bytes> RomLoaderAt(unsigned Address) {
  std::ifstream in(kRomPath, std::ios::binary);
  const Bytes rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rom.size() != 16384) return std::nullopt;
  constexpr unsigned kStart = 0x0556, kEnd = 0x0605;
  Bytes routine(rom.begin() + kStart, rom.begin() + kEnd);
  for (std::size_t i = 0; i + 2 < routine.size(); ++i) {
    const std::uint8_t op = routine[i];
    const unsigned target = routine[i + 1] | unsigned{routine[i + 2]} << 8;
    const bool callOrJump = op == 0xCD || op == 0xC3 || op == 0xD2;
    if (!callOrJump || target < kStart || target >= kEnd) continue;
    const unsigned moved = target - kStart + Address;
    routine[i + 1] = static_cast<std::uint8_t>(moved & 0xFF);
    routine[i + 2] = static_cast<std::uint8_t>(moved >> 8);
    i += 2;
  }
  return routine;
}

// ---- One block, stored in each of the ways a tape can hold it ----------

// The ROM's timings, scaled by Percent (100: as the ROM saves).
struct TTimings {
  unsigned Pilot = 2168, Sync1 = 667, Sync2 = 735, Zero = 855, One = 1710, Pulses = 3223;
  TTimings Scaled(unsigned percent) const {
    const auto scale = [&](unsigned t) { return (t * percent + 50) / 100; };
    return {scale(Pilot), scale(Sync1), scale(Sync2), scale(Zero), scale(One), Pulses};
  }
};

// The pulses of a block as the ROM saves it: pilot, syncs, two a bit.
inline std::vector<unsigned> RomPulses(const Bytes& block, const TTimings& t = {}) {
  std::vector<unsigned> pulses(t.Pulses, t.Pilot);
  pulses.push_back(t.Sync1);
  pulses.push_back(t.Sync2);
  for (const std::uint8_t byte : block)
    for (int bit = 7; bit >= 0; --bit)
      pulses.insert(pulses.end(), 2, byte >> bit & 1 ? t.One : t.Zero);
  return pulses;
}

enum class TStored {
  Standard,        // 0x10: the ROM's own block, which goes straight into memory
  Turbo5000,       // 0x11, the ROM's timings, 5000 pulses of pilot, no pause
  TurboSlower,     // 0x11, every timing 4 % longer, a pause of 5 s
  TurboFaster,     // 0x11, every timing 4 % shorter
  ToneSyncPure,    // 0x12, 0x13 and 0x14, as Ultimate's and Ocean's tapes
  Generalized,     // 0x19, as newer dumps of Speedlock store it
  Csw,             // 0x18 at 44100 samples a second
  Direct,          // 0x15 at 79 T-states a sample
  AfterHighLevel,  // 0x2B setting the level high, then 0x11 of an even pilot
};
inline constexpr TStored kEveryStorage[] = {
    TStored::Standard,    TStored::Turbo5000,    TStored::TurboSlower,
    TStored::TurboFaster, TStored::ToneSyncPure, TStored::Generalized,
    TStored::Csw,         TStored::Direct,       TStored::AfterHighLevel};
inline std::string NameOf(TStored stored) {
  constexpr const char* kNames[] = {"standard",
                                    "turbo-5000-pulses",
                                    "turbo-4%-slower",
                                    "turbo-4%-faster",
                                    "tone-sync-pure",
                                    "generalized",
                                    "csw",
                                    "direct",
                                    "after-a-high-level"};
  return kNames[static_cast<int>(stored)];
}

// A TZX block with its 4-byte length first (0x18, 0x19, 0x2B).
inline Bytes LongBlock(std::uint8_t id, const Bytes& body) {
  Bytes block{id};
  made::Number(block, static_cast<std::uint32_t>(body.size()), 4);
  made::Append(block, body);
  return block;
}

// A TZX turbo block (0x11) of timings T, with a pause of PauseMs after it.
inline Bytes Turbo(const Bytes& block, const TTimings& t, unsigned pauseMs) {
  Bytes b{0x11};
  for (const unsigned timing : {t.Pilot, t.Sync1, t.Sync2, t.Zero, t.One, t.Pulses})
    made::Number(b, timing, 2);
  b.push_back(8);
  made::Number(b, pauseMs, 2);
  made::Number(b, static_cast<std::uint32_t>(block.size()), 3);
  made::Append(b, block);
  return b;
}

// 0x19: the pilot as a run of one symbol, the syncs as another; the data
// as a stream of 1-bit symbols of two pulses each.
inline Bytes Generalized(const Bytes& block) {
  Bytes body;
  made::Number(body, 1000, 2);  // pause
  made::Number(body, 2, 4);     // two pilot runs, symbols of 2 pulses, 2 kinds
  made::Append(body, Bytes{2, 2});
  made::Number(body, static_cast<std::uint32_t>(block.size() * 8), 4);
  made::Append(body, Bytes{2, 2});
  const auto symbol = [&](unsigned first, unsigned second) {
    body.push_back(0);  // starts with an edge
    made::Number(body, first, 2);
    made::Number(body, second, 2);
  };
  symbol(2168, 0);
  symbol(667, 735);
  made::Append(body, Bytes{0, 0x97, 0x0C, 1, 1, 0});  // 3223 of the pilot, 1 sync
  symbol(855, 855);
  symbol(1710, 1710);
  made::Append(body, block);
  return LongBlock(0x19, body);
}

// 0x18: each pulse as its count of samples at 44100 a second, and a
// millisecond after the last, which ends it.
inline Bytes Csw(const Bytes& block) {
  Bytes runs;
  auto pulses = RomPulses(block);
  pulses.push_back(3500);
  for (const unsigned pulse : pulses)
    runs.push_back(static_cast<std::uint8_t>((pulse * 44100ull + 1750000) / 3500000));
  Bytes body;
  made::Number(body, 1000, 2);  // pause
  made::Number(body, 44100, 3);
  body.push_back(1);  // run lengths, not packed
  made::Number(body, static_cast<std::uint32_t>(pulses.size()), 4);
  made::Append(body, runs);
  return LongBlock(0x18, body);
}

// 0x15: the signal sampled every 79 T-states, each pulse a change of level,
// and a millisecond after the last, which ends it.
inline Bytes Direct(const Bytes& block) {
  constexpr unsigned kSample = 79;
  std::vector<bool> samples;
  bool level = false;
  auto pulses = RomPulses(block);
  pulses.push_back(3500);
  for (const unsigned pulse : pulses) {
    level = !level;
    samples.insert(samples.end(), (pulse + kSample / 2) / kSample, level);
  }
  Bytes bits((samples.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i]) bits[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  Bytes b{0x15};
  made::Number(b, kSample, 2);
  made::Number(b, 1000, 2);  // pause
  b.push_back(static_cast<std::uint8_t>(samples.size() % 8 ? samples.size() % 8 : 8));
  made::Number(b, static_cast<std::uint32_t>(bits.size()), 3);
  made::Append(b, bits);
  return b;
}

// Block (flag, data, checksum) as the TZX blocks that store it so.
inline std::vector<Bytes> Stored(const Bytes& block, TStored stored) {
  const TTimings rom;
  switch (stored) {
    case TStored::Standard:
      return {made::Standard(block)};
    case TStored::Turbo5000:
      return {Turbo(block, {.Pulses = 5000}, 0)};
    case TStored::TurboSlower:
      return {Turbo(block, rom.Scaled(104), 5000)};
    case TStored::TurboFaster:
      return {Turbo(block, rom.Scaled(96), 1000)};
    case TStored::ToneSyncPure: {
      Bytes tone{0x12}, syncs{0x13, 2}, pure{0x14};
      made::Number(tone, 2168, 2);
      made::Number(tone, 3223, 2);
      made::Number(syncs, 667, 2);
      made::Number(syncs, 735, 2);
      for (const unsigned field : {855u, 1710u}) made::Number(pure, field, 2);
      pure.push_back(8);
      made::Number(pure, 1000, 2);
      made::Number(pure, static_cast<std::uint32_t>(block.size()), 3);
      made::Append(pure, block);
      return {tone, syncs, pure};
    }
    case TStored::Generalized:
      return {Generalized(block)};
    case TStored::Csw:
      return {Csw(block)};
    case TStored::Direct:
      return {Direct(block)};
    case TStored::AfterHighLevel:
      return {LongBlock(0x2B, Bytes{1}), Turbo(block, {.Pulses = 3000}, 1000)};
  }
  return {};
}

// ScreenInHalves's blocks in turn as standard blocks and as Stored, from
// the first (Offset 0) or the second (Offset 1): blocks go straight into
// memory, then the ROM reads one edge by edge, and back.
inline Bytes ScreenInHalvesStored(const Bytes& picture, TStored stored,
                                  std::size_t offset) {
  std::vector<Bytes> tzx;
  const auto blocks = ScreenInHalvesBlocks(picture);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (const auto& block :
         Stored(blocks[i], (i + offset) % 2 ? stored : TStored::Standard))
      tzx.push_back(block);
  return made::Tzx(tzx);
}

// A loader of the tape's own at Address (49152 unless told), a copy of the
// ROM's loading routine in RAM, which reads the screen from a turbo block
// edge by edge. Nothing when the ROM is not installed.
inline std::optional<Bytes> TurboLoaded(const Bytes& picture,
                                        std::optional<TStored> stored = std::nullopt,
                                        unsigned address = 49152) {
  const unsigned copy = address + 16;
  const auto routine = RomLoaderAt(copy);
  if (!routine) return std::nullopt;
  const Bytes load = {
      0xDD,
      0x21,
      0x00,
      0x40,  // LD IX,16384
      0x11,
      0x00,
      0x1B,  // LD DE,6912
      0x3E,
      0xFF,  // LD A,0xFF: a data block
      0x37,  // SCF: load, not verify
      0xCD,
      std::uint8_t(copy),
      std::uint8_t(copy >> 8),  // CALL the copy
      0x18,
      0xFE,  // JR $
  };
  std::vector<Bytes> blocks;
  for (const auto& block : Program({LoadCode(), RandomizeUsr(address)}))
    blocks.push_back(made::Standard(block));
  for (const auto& block : CodeFile(address, CodeWith(load, 16, *routine)))
    blocks.push_back(made::Standard(block));
  // A byte after the checksum, which the loader never reads, as some
  // turbo tapes have: no block on this tape is a screen's length.
  Bytes screenBlock = made::Data(picture);
  screenBlock.push_back(0x55);
  if (stored)
    for (const auto& block : Stored(screenBlock, *stored)) blocks.push_back(block);
  else
    blocks.push_back(Turbo(screenBlock, {}, 0));
  return made::Tzx(blocks);
}

// Code that waits a second, then shows Picture when the EAR input reads
// high and Other when it reads low; the tape plays a high level (a direct
// recording of ones) for five seconds after it.
inline Bytes EarLevel(const Bytes& picture, const Bytes& other) {
  const Bytes look = {
      0x06, 0x32,        //        LD B,50
      0x76,              // wait:  HALT
      0x10, 0xFD,        //        DJNZ wait
      0x3E, 0x7F,        //        LD A,0x7F
      0xDB, 0xFE,        //        IN A,(0xFE)
      0xE6, 0x40,        //        AND 0x40: EAR
      0x21, 0x20, 0x80,  //        LD HL,32800: Picture
      0x20, 0x03,        //        JR NZ,show
      0x21, 0x20, 0x9B,  //        LD HL,39712: Other
      0x11, 0x00, 0x40,  // show:  LD DE,16384
      0x01, 0x00, 0x1B,  //        LD BC,6912
      0xED, 0xB0,        //        LDIR
      0x18, 0xFE,        //        JR $
  };
  Bytes code = CodeWith(look, 32, picture);
  made::Append(code, other);
  std::vector<Bytes> blocks;
  for (const auto& block : Program({LoadCode(), RandomizeUsr(32768)}))
    blocks.push_back(made::Standard(block));
  for (const auto& block : CodeFile(32768, code)) {
    Bytes standard = made::Standard(block);
    made::Put(standard, 1, 0, 2);  // no pause: the high level follows at once
    blocks.push_back(standard);
  }
  Bytes direct{0x15};
  made::Number(direct, 35000, 2);  // T-states a sample: 100 a second
  made::Number(direct, 0, 2);      // no pause
  direct.push_back(8);
  made::Number(direct, 63, 3);
  made::Append(direct, Bytes(63, 0xFF));
  blocks.push_back(direct);
  return made::Tzx(blocks);
}

// 10 GO TO 10 (after loading nothing), on a tape that plays a tone for
// ever: it loads nothing, and never ends by itself.
inline Bytes NeverLoads() {
  std::vector<Bytes> blocks;
  Bytes goTo{kGoTo};
  made::Append(goTo, Number(10));
  for (const auto& block : Program({goTo})) blocks.push_back(made::Standard(block));
  Bytes tone{0x12};
  made::Number(tone, 2168, 2);
  made::Number(tone, 1000, 2);
  blocks.push_back(tone);
  blocks.push_back(made::Jump(-1));
  return made::Tzx(blocks);
}

// Code that copies the ROM to the screen, over and over, a little further
// on each time: noise, for ever.
inline Bytes NoiseForever() {
  const Bytes noise = {
      0x11, 0x00, 0x00,  //        LD DE,0
      0x21, 0x00, 0x40,  // again: LD HL,16384
      0x1A,              // copy:  LD A,(DE)
      0x77,              //        LD (HL),A
      0x13,              //        INC DE
      0xCB, 0xBA,        //        RES 7,D
      0xCB, 0xB2,        //        RES 6,D: within the ROM
      0x23,              //        INC HL
      0x7C,              //        LD A,H
      0xFE, 0x5B,        //        CP 0x5B
      0x20, 0xF3,        //        JR NZ,copy
      0x18, 0xEE,        //        JR again
  };
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(49152)}));
  Add(tape, CodeFile(49152, noise));
  return made::Tap(tape);
}

// ScreenInHalves with every block a turbo block of the ROM's timings, by
// default with 5000 pulses of pilot, as homebrew writers store them: the
// ROM reads each edge by edge.
inline Bytes TurboAtRomSpeed(const Bytes& picture, unsigned pilot = 5000,
                             unsigned pauseMs = 1000) {
  std::vector<Bytes> blocks;
  for (const auto& block : ScreenInHalvesBlocks(picture))
    blocks.push_back(Turbo(block, {.Pulses = pilot}, pauseMs));
  return made::Tzx(blocks);
}

// ---- What the ULA does to time and to the ports -------------------------

// A CODE file at Address, with Program's statements to load and run it.
inline Bytes CodeTape(unsigned address, const Bytes& code) {
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(address)}));
  Add(tape, CodeFile(address, code));
  return made::Tap(tape);
}

// Code that shows the picture at HL when the carry is set and the one at
// HL + 6912 when not.
inline Bytes ShowByCarry() {
  return {
      0x30, 0x05,        //        JR NC,other
      0x11, 0x00, 0x40,  //        LD DE,16384
      0x18, 0x07,        //        JR copy: the first picture
      0x11, 0x00, 0x1B,  // other: LD DE,6912
      0x19,              //        ADD HL,DE: the second
      0x11, 0x00, 0x40,  //        LD DE,16384
      0x01, 0x00, 0x1B,  // copy:  LD BC,6912
      0xED, 0xB0,        //        LDIR
      0x18, 0xFE,        //        JR $
  };
}

// Code at 24576, in the memory the ULA shares with the screen, that counts
// the turns of a loop between two interrupts (the ROM's interrupt counts
// frames at 23672) into HL, then goes on with Then.
inline Bytes CountTurnsInAFrame(const Bytes& then) {
  Bytes code = {
      0xFB,              //        EI
      0x76,              //        HALT: a frame starts
      0x3A, 0x78, 0x5C,  //        LD A,(23672): the frame
      0x4F,              //        LD C,A
      0x21, 0x00, 0x00,  //        LD HL,0
      0x23,              // turn:  INC HL
      0x3A, 0x78, 0x5C,  //        LD A,(23672)
      0xB9,              //        CP C
      0x28, 0xF9,        //        JR Z,turn: until the next frame
      0xF3,              //        DI
  };
  made::Append(code, then);
  return code;
}
inline constexpr unsigned kPicturesAfterTheCount = 24576 + 64;

// The count of turns written over the picture's first two bytes, and the
// picture shown: 1575 on Fuse 1.6.0, 1966 on a machine whose ULA holds
// nothing off.
inline Bytes TurnsInSharedMemory(const Bytes& picture) {
  Bytes code = CountTurnsInAFrame({
      0x22, 0x40, 0x60,  // LD (24640),HL: over the picture
      0x21, 0x40, 0x60,  // LD HL,24640
      0x37,              // SCF: the first picture
  });
  made::Append(code, ShowByCarry());
  return CodeTape(24576, CodeWith(code, 64, picture));
}

// Picture when the count of turns shows the ULA's hold (fewer than half-way
// to a machine's that holds nothing off), Other when not, as a protection
// that times its own code would tell.
inline constexpr unsigned kTurnsHeldOrNot = (1575 + 1966) / 2;
inline Bytes TimedInSharedMemory(const Bytes& picture, const Bytes& other) {
  Bytes code = CountTurnsInAFrame({
      0x11, std::uint8_t(kTurnsHeldOrNot),
      std::uint8_t(kTurnsHeldOrNot >> 8),  // LD DE,half-way
      0xB7,                                // OR A
      0xED, 0x52,                          // SBC HL,DE: carry for fewer turns
      0x21, 0x40, 0x60,                    // LD HL,24640: the pictures
  });
  made::Append(code, ShowByCarry());
  code = CodeWith(code, 64, picture);
  made::Append(code, other);
  return CodeTape(24576, code);
}

// Code that colours the screen with one attribute, 0x2A, then waits until
// an odd port, which no device answers, reads it (as the ULA puts it on the
// bus while it draws the picture: games time themselves so), and copies the
// picture to the screen. On a bus that reads 0xFF it would wait for ever.
inline Bytes WaitsForTheFloatingBus(const Bytes& picture) {
  const Bytes code = {
      0x21, 0x00, 0x58,  //        LD HL,22528
      0x11, 0x01, 0x58,  //        LD DE,22529
      0x01, 0xFF, 0x02,  //        LD BC,767
      0x36, 0x2A,        //        LD (HL),0x2A
      0xED, 0xB0,        //        LDIR
      0xDB, 0xFF,        // wait:  IN A,(0xFF)
      0xFE, 0x2A,        //        CP 0x2A
      0x20, 0xFA,        //        JR NZ,wait
      0x21, 0x20, 0x80,  //        LD HL,32800
      0x11, 0x00, 0x40,  //        LD DE,16384
      0x01, 0x00, 0x1B,  //        LD BC,6912
      0xED, 0xB0,        //        LDIR
      0x18, 0xFE,        //        JR $
  };
  return CodeTape(32768, CodeWith(code, 32, picture));
}

// Code that reads the EAR bit twice while the tape is silent, with the EAR
// output (bit 4 of port 0xFE) low, then high: on an issue 3 board the
// output shows on the input. Picture when the two differ, Other when not.
inline Bytes EarOutputOnTheInput(const Bytes& picture, const Bytes& other) {
  Bytes code = {
      0xAF,              //        XOR A
      0xD3, 0xFE,        //        OUT (0xFE),A: EAR output low
      0x3E, 0x7F,        //        LD A,0x7F
      0xDB, 0xFE,        //        IN A,(0xFE)
      0x5F,              //        LD E,A
      0x3E, 0x10,        //        LD A,0x10
      0xD3, 0xFE,        //        OUT (0xFE),A: EAR output high
      0x3E, 0x7F,        //        LD A,0x7F
      0xDB, 0xFE,        //        IN A,(0xFE)
      0xAB,              //        XOR E
      0xE6, 0x40,        //        AND 0x40: bit 6 changed?
      0x21, 0x40, 0x80,  //        LD HL,32832: the pictures
      0x37,              //        SCF
      0x20, 0x01,        //        JR NZ,show
      0x3F,              //        CCF
  };
  made::Append(code, ShowByCarry());
  code = CodeWith(code, 64, picture);
  made::Append(code, other);
  return CodeTape(32768, code);
}

// ---- Tapes made for Sinclair's own ROM -----------------------------------

// A BASIC loader whose statements hide behind colour codes, as commercial
// loaders hide theirs from LIST: INK 7 and PAPER 7 before LOAD "" CODE and
// RANDOMIZE USR. Both ROMs pass over colour codes where they stand in a
// line (before a keyword, after one, among a number's digits: each was
// tried), as a Spectrum does.
inline Bytes HiddenStatements(const Bytes& picture) {
  Bytes load{0x10, 0x07, 0x11, 0x07};  // INK 7; PAPER 7
  made::Append(load, LoadCode());
  Bytes run{0x10, 0x07, 0x11, 0x07};
  made::Append(run, RandomizeUsr(49152));
  std::vector<Bytes> tape;
  Add(tape, Program({load, run}));
  Bytes unpack = UnpackToTheScreen(49184);
  made::Append(unpack, Bytes{0x18, 0xFE});  // JR $
  Add(tape, CodeFile(49152, CodeWith(unpack, 32, RunLengths(picture))));
  return made::Tap(tape);
}

// Code that looks for Sinclair's copyright line in the ROM ("1982" at
// 0x153B) and resets the machine where it is not there, as protections
// that check the ROM do; then unpacks the picture.
inline Bytes ChecksTheRom(const Bytes& picture) {
  Bytes code = {
      0x3A, 0x3B, 0x15,  // LD A,(0x153B)
      0xFE, '1',         // CP '1'
      0xC2, 0x00, 0x00,  // JP NZ,0: another ROM
  };
  made::Append(code, UnpackToTheScreen(49184));
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  return CodeTape(49152, CodeWith(code, 32, RunLengths(picture)));
}

// A tape whose first file is CODE, the picture and a byte more at 16384:
// only LOAD "" CODE loads it (LOAD "" passes a CODE header by), and no
// header of a screen's length gives it away.
inline Bytes CodeFirst(const Bytes& picture) {
  Bytes longer = picture;
  longer.push_back(0);
  return made::Tap(CodeFile(16384, longer));
}

// ---- Tapes made for the 128K ----------------------------------------------

// The 128K's memory port, and its values with 48 BASIC's ROM in: bank N at
// 0xC000, and the shadow screen (bank 7) shown.
inline constexpr std::uint8_t kRom1 = 0x10, kShadowScreen = 0x08;

// OUT (0x7FFD),value.
inline Bytes Page(std::uint8_t value) {
  return {0x01, 0xFD, 0x7F, 0x3E, value, 0xED, 0x79};  // LD BC,0x7FFD; LD A,v; OUT (C),A
}

// Code at 32768 that tells a 128K from a 48K as a 128K-only game does:
// bank 0 and bank 1 at 0xC000 hold different bytes only on a 128K. On a
// 128K it unpacks the picture; on a 48K it resets the machine, or unpacks
// On48 where there is one. A TZX hardware block says the tape does not run
// on a 48K.
inline Bytes RefusesA48K(const Bytes& picture, const std::optional<Bytes>& on48 = {}) {
  constexpr unsigned kPacked = 32768 + 128;
  const Bytes packed = RunLengths(picture);
  Bytes code = Page(kRom1 | 0);
  made::Append(code, Bytes{0x3E, 0xAA, 0x32, 0x00, 0xC0});  // LD A,0xAA; LD (0xC000),A
  made::Append(code, Page(kRom1 | 1));
  made::Append(code, Bytes{0x3E, 0x55, 0x32, 0x00, 0xC0});  // LD A,0x55; LD (0xC000),A
  made::Append(code, Page(kRom1 | 0));
  made::Append(code, Bytes{
                         0x3A, 0x00, 0xC0,  // LD A,(0xC000)
                         0xFE, 0x55,        // CP 0x55: bank 1's byte? Then a 48K:
                     });
  if (on48)
    made::Append(code, Bytes{0x28, 21});  // JR Z,on48: past the 128K's 21 bytes
  else
    made::Append(code, Bytes{0xCA, 0x00, 0x00});  // JP Z,0: reset
  made::Append(code, UnpackToTheScreen(kPacked));
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  Bytes data = packed;
  if (on48) {
    made::Append(code, UnpackToTheScreen(kPacked + static_cast<unsigned>(packed.size())));
    made::Append(code, Bytes{0x18, 0xFE});  // on48: JR $
    made::Append(data, RunLengths(*on48));
  }
  std::vector<Bytes> blocks;
  blocks.push_back({0x33, 1, 0x00, 0x01, 0x03});  // hardware: doesn't run on a 48K
  for (const auto& block : Program({LoadCode(), RandomizeUsr(32768)}))
    blocks.push_back(made::Standard(block));
  for (const auto& block : CodeFile(32768, CodeWith(code, 128, data)))
    blocks.push_back(made::Standard(block));
  return made::Tzx(blocks);
}

// Code at 32768 that unpacks the picture into bank 7 at 0xC000, out of
// sight, then shows it: the 128K's shadow screen. On a 48K it is unpacked
// to plain memory and never seen.
inline Bytes ShadowScreen(const Bytes& picture) {
  Bytes code = Page(kRom1 | 7);
  made::Append(code, UnpackToTheScreen(32768 + 64, 0xC000));
  made::Append(code, Page(kRom1 | kShadowScreen | 7));
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  return CodeTape(32768, CodeWith(code, 64, RunLengths(picture)));
}

// Code at 32768 that unpacks the picture into bank 7 out of sight, shows
// it for a second and a half, then shows the normal screen again and copies
// the ROM's code over it, which is noise. Only the switch to the shadow
// screen makes it a loading screen: it changed every byte on screen at
// once, and it stands for less than the two seconds that count any screen
// however drawn. On a 48K nothing but the noise is ever seen.
inline Bytes ShadowScreenForAWhile(const Bytes& picture) {
  Bytes code = Page(kRom1 | 7);
  made::Append(code, UnpackToTheScreen(32768 + 64, 0xC000));
  made::Append(code, Page(kRom1 | kShadowScreen | 7));
  code.push_back(0xFB);  // EI
  made::Append(code, WaitFrames(75));
  made::Append(code, Page(kRom1 | 7));
  // LD HL,0; LD DE,16384; LD BC,6912; LDIR; JR $.
  made::Append(code, Bytes{0x21, 0x00, 0x00, 0x11, 0x00, 0x40, 0x01, 0x00, 0x1B, 0xED,
                           0xB0, 0x18, 0xFE});
  return CodeTape(32768, CodeWith(code, 64, RunLengths(picture)));
}

// Code at 32768 that pages Bank in at 0xC000, copies a loop there that
// counts its turns between two interrupts into HL, runs it, writes the
// count over the picture's first two bytes and shows the picture. The ULA
// holds off the loop's fetches only in a bank it shares (the odd ones).
inline Bytes TurnsInBank(const Bytes& picture, std::uint8_t bank) {
  const Bytes count = CountTurnsInAFrame({0xC9});  // then RET
  Bytes code = Page(kRom1 | bank);
  // LD HL,32832 (the loop); LD DE,0xC000; LD BC,its length; LDIR;
  // CALL 0xC000; LD (33024),HL: over the picture; LD HL,33024.
  made::Append(code,
               Bytes{0x21, 0x40, 0x80, 0x11, 0x00, 0xC0, 0x01, std::uint8_t(count.size()),
                     0x00, 0xED, 0xB0, 0xCD, 0x00, 0xC0, 0x22, 0x00,
                     0x81, 0x21, 0x00, 0x81});
  // LD DE,16384; LD BC,6912; LDIR; JR $.
  made::Append(code, Bytes{0x11, 0x00, 0x40, 0x01, 0x00, 0x1B, 0xED, 0xB0, 0x18, 0xFE});
  code = CodeWith(code, 64, count);
  return CodeTape(32768, CodeWith(code, 256, picture));
}

// A made tape and its screen on each machine (nothing for none).
struct TRomTape {
  std::string Name;
  Bytes File;
  std::optional<Bytes> OnSinclair, OnOpenSe, On128;
};

inline std::vector<TRomTape> RomTapes() {
  const Bytes picture = Picture(4);
  return {
      {"hidden-statements.tap", HiddenStatements(picture), picture, picture, picture},
      {"checks-the-rom.tap", ChecksTheRom(picture), picture, std::nullopt, picture},
      // The 128K's menu types LOAD "": only the 48K loads it.
      {"code-first.tap", CodeFirst(picture), picture, picture, std::nullopt},
      {"refuses-a-48k.tzx", RefusesA48K(picture), std::nullopt, std::nullopt, picture},
      // Its own screen on a 48K, but the tape says it needs a 128K.
      {"says-it-needs-a-128k.tzx", RefusesA48K(picture, Picture(5)), Picture(5),
       Picture(5), picture},
      {"shadow-screen.tap", ShadowScreen(picture), std::nullopt, std::nullopt, picture},
      {"shadow-screen-for-a-while.tap", ShadowScreenForAWhile(picture), std::nullopt,
       std::nullopt, picture},
  };
}

// ---- Loaders that keep writing while their screen shows ------------------

// A BASIC loader, code at 32768, and the game: a headerless block of 20000
// bytes that nothing reads, which plays for 78 s.
inline Bytes WithTheGame(const Bytes& code) {
  std::vector<Bytes> tape;
  Add(tape, Program({LoadCode(), RandomizeUsr(32768)}));
  Add(tape, CodeFile(32768, code));
  tape.push_back(made::Data(Bytes(20000, 0)));
  return made::Tap(tape);
}

// Code that clears the whole screen to black: 6912 zeros.
inline Bytes ClearToBlack() {
  return {
      0x21, 0x00, 0x40, 0x11, 0x01, 0x40,  // LD HL,16384; LD DE,16385
      0x01, 0xFF, 0x1A, 0x36, 0x00,        // LD BC,6911; LD (HL),0
      0xED, 0xB0,                          // LDIR
  };
}

// Code at 32768, run as soon as the ROM has loaded it, that copies a
// picture's pixels over the colours CLS left (black ink on white paper),
// shows them for a second and a half and clears the screen to black. It
// writes no colours, so only its burst as a whole, which runs on into the
// next frame, writes a whole bitmap: no part of it is a screen, and the
// picture stands too briefly to count however drawn.
inline Bytes PixelsForAWhile(const Bytes& picture) {
  Bytes code = {
      0x21, 0x40, 0x80,  // LD HL,32832: the pixels
      0x11, 0x00, 0x40,  // LD DE,16384
      0x01, 0x00, 0x18,  // LD BC,6144
      0xED, 0xB0,        // LDIR: 129,000 T-states, nearly two frames
      0xFB,              // EI
  };
  made::Append(code, WaitFrames(75));
  made::Append(code, ClearToBlack());
  made::Append(code, Bytes{0x18, 0xFE});  // JR $
  // A BASIC loader that clears the screen first, so that every machine
  // leaves the same colours: CLS: LOAD "" CODE: RANDOMIZE USR 32768.
  std::vector<Bytes> tape;
  Add(tape, Program({Bytes{kCls}, LoadCode(), RandomizeUsr(32768)}));
  Add(tape, CodeFile(32768,
                     CodeWith(code, 64, Bytes(picture.begin(), picture.begin() + 6144))));
  return made::Tap(tape);
}

// The picture's pixels in black ink on white paper.
inline Bytes InkOnPaper(const Bytes& picture) {
  Bytes screen(picture.begin(), picture.begin() + 6144);
  screen.resize(6912, 0x38);
  return screen;
}

// Code at 32768 that unpacks a title (Title) and shows it for three
// seconds, then unpacks the loading screen and, frame after frame while the
// game loads, rewrites the top left cell with a countdown's digit: one
// glyph for a second, then another. Each frame writes the screen, so a
// burst of writing never ends while the tape plays.
inline constexpr std::uint8_t kCountdownGlyphs[] = {0x3C, 0x18};
inline Bytes CountsDown(const Bytes& title, const Bytes& picture) {
  const Bytes packedTitle = RunLengths(title);
  constexpr unsigned kData = 32768 + 128;
  Bytes code = UnpackToTheScreen(kData);
  made::Append(code, WaitFrames(150));
  made::Append(code,
               UnpackToTheScreen(kData + static_cast<unsigned>(packedTitle.size())));
  made::Append(code,
               Bytes{
                   0x0E, kCountdownGlyphs[0],  //        LD C,glyph
                   0x06, 50,                   // loop:  LD B,50
                   0x76,                       // frame: HALT
                   0x21, 0x00,
                   0x40,        //        LD HL,16384: the cell
                   0x79,        //        LD A,C
                   0xC5,        //        PUSH BC
                   0x06, 0x08,  //        LD B,8
                   0x77,        // line:  LD (HL),A
                   0x24,        //        INC H
                   0x10, 0xFC,  //        DJNZ line
                   0xC1,        //        POP BC
                   0x10, 0xF1,  //        DJNZ frame
                   0x79,        //        LD A,C
                   0xEE, kCountdownGlyphs[0] ^ kCountdownGlyphs[1],  // XOR: the other
                   0x4F,                                             //        LD C,A
                   0x18, 0xE9,                                       //        JR loop
               });
  Bytes data = packedTitle;
  made::Append(data, RunLengths(picture));
  return WithTheGame(CodeWith(code, 128, data));
}
// The screens it shows for a second each: the picture with either glyph.
inline std::vector<Bytes> CountdownScreens(const Bytes& picture) {
  std::vector<Bytes> screens;
  for (const std::uint8_t glyph : kCountdownGlyphs) {
    Bytes screen = picture;
    for (int line = 0; line < 8; ++line) screen[formula::BitmapOffset(0, line)] = glyph;
    screens.push_back(screen);
  }
  return screens;
}

// Where the figures of Animated start, and how far they go: A in the
// screen's middle third from column 2 to 12 and back, B in its bottom third
// from column 20 to 10 and back, each 10 columns of 64 lines: 640 bytes
// inverted, under a tenth of the screen, both together over it.
inline constexpr unsigned kFigureA = 0x4802, kFigureB = 0x5014, kFigureSteps = 10;
// Inverts a figure at HL into Screen, as the code's XOR does.
inline void InvertFigure(Bytes& screen, unsigned at) {
  for (unsigned line = 0; line < 64; ++line)
    for (unsigned column = 0; column < 10; ++column) {
      auto& byte = screen[at - 0x4000 + line * 32 + column];
      byte = static_cast<std::uint8_t>(~byte);
    }
}

// Code at 32768 that shows a title for three seconds, then unpacks the
// loading screen and draws two figures over it, which move a column every
// 60 frames, to and fro, while the game loads: a frame inverts a figure at
// most, so no frame changes a tenth of the screen, but the figures
// together differ from the screen alone by more than that.
inline Bytes Animated(const Bytes& title, const Bytes& picture) {
  constexpr unsigned kMove = 32768 + 96, kMoves = 32768 + 160, kInvert = 32768 + 192;
  constexpr unsigned kData = 32768 + 256, kPositionA = 0x9000, kPositionB = 0x9002;
  const auto lo = [](unsigned word) { return static_cast<std::uint8_t>(word & 0xFF); };
  const auto hi = [](unsigned word) { return static_cast<std::uint8_t>(word >> 8); };
  const Bytes packedTitle = RunLengths(title);
  Bytes main = UnpackToTheScreen(kData);
  made::Append(main, WaitFrames(150));
  made::Append(main,
               UnpackToTheScreen(kData + static_cast<unsigned>(packedTitle.size())));
  made::Append(
      main,
      Bytes{
          0x21,       lo(kFigureA),   hi(kFigureA),                    // LD HL,A's place
          0x22,       lo(kPositionA), hi(kPositionA),                  // LD (A),HL
          0x21,       lo(kFigureB),   hi(kFigureB),                    // LD HL,B's place
          0x22,       lo(kPositionB), hi(kPositionB),                  // LD (B),HL
          0x76,       0x2A,           lo(kPositionA), hi(kPositionA),  // HALT; LD HL,(A)
          0xCD,       lo(kInvert),    hi(kInvert),                     // CALL invert
          0x76,       0x2A,           lo(kPositionB), hi(kPositionB),  // HALT; LD HL,(B)
          0xCD,       lo(kInvert),    hi(kInvert),                     // CALL invert
          0x16,       0x01,           0xCD,           lo(kMoves),
          hi(kMoves),  // loop: LD D,1; CALL moves
          0x16,       0xFF,           0xCD,           lo(kMoves),
          hi(kMoves),        // LD D,-1; CALL moves
          0x18,       0xF4,  // JR loop
      });
  // move: each figure off where it is, on a column on (A by D, B by -D),
  // each inversion in a frame of its own.
  const auto invertAt = [&](unsigned position) {
    return Bytes{0x2A,        lo(position), hi(position),  // LD HL,(position)
                 0xD5,        0x76,         0xCD,
                 lo(kInvert), hi(kInvert),  0xD1};  // PUSH DE; HALT; CALL; POP DE
  };
  const auto step = [&](unsigned position, std::uint8_t addOrSub) {
    Bytes bytes = invertAt(position);
    made::Append(bytes, Bytes{0x2A, lo(position), hi(position),  // LD HL,(position)
                              0x7D, addOrSub, 0x6F,  // LD A,L; ADD/SUB D; LD L,A
                              0x22, lo(position), hi(position)});  // LD (position),HL
    made::Append(bytes, invertAt(position));
    return bytes;
  };
  Bytes move = step(kPositionA, 0x82);         // ADD A,D
  made::Append(move, step(kPositionB, 0x92));  // SUB D
  move.push_back(0xC9);                        // RET
  const Bytes moves = {
      0x06, kFigureSteps,             //        LD B,steps
      0xC5,                           // m:     PUSH BC
      0x06, 60,                       //        LD B,60
      0x76,                           // w:     HALT
      0x10, 0xFD,                     //        DJNZ w
      0xCD, lo(kMove),    hi(kMove),  //  CALL move
      0xC1,                           //  POP BC
      0x10, 0xF4,                     //  DJNZ m
      0xC9,                           //  RET
  };
  const Bytes invert = {
      0x0E, 64,          //        LD C,64: lines
      0xE5,              // row:   PUSH HL
      0x06, 10,          //        LD B,10: columns
      0x7E,              // col:   LD A,(HL)
      0x2F,              //        CPL
      0x77,              //        LD (HL),A
      0x23,              //        INC HL
      0x10, 0xFA,        //        DJNZ col
      0xE1,              //        POP HL
      0x11, 0x20, 0x00,  //        LD DE,32: the next line of the third
      0x19,              //        ADD HL,DE
      0x0D,              //        DEC C
      0x20, 0xEF,        //        JR NZ,row
      0xC9,              //        RET
  };
  if (main.size() > 96 || move.size() > 64 || moves.size() > 32 || invert.size() > 64)
    throw std::logic_error("the animation's code overlaps");
  Bytes code = CodeWith(main, 96, move);
  code = CodeWith(code, 160, moves);
  code = CodeWith(code, 192, invert);
  Bytes data = packedTitle;
  made::Append(data, RunLengths(picture));
  return WithTheGame(CodeWith(code, 256, data));
}
// The screens it shows for 60 frames each: both figures, to and fro.
inline std::vector<Bytes> AnimatedScreens(const Bytes& picture) {
  std::vector<Bytes> screens;
  for (unsigned step = 0; step <= kFigureSteps; ++step) {
    Bytes screen = picture;
    InvertFigure(screen, kFigureA + step);
    InvertFigure(screen, kFigureB - step);
    screens.push_back(screen);
  }
  return screens;
}

// A logo band across a black screen: four rows of cells, each of ink and
// paper of two colours, the rest black.
inline Bytes LogoBand() {
  Bytes screen(formula::kScreenBytes, 0);
  for (int row = 8; row < 12; ++row)
    for (int column = 0; column < 32; ++column) {
      for (int line = 1; line < 7; ++line)
        screen[formula::BitmapOffset(column * 8, row * 8 + line)] = 0x3C;
      screen[formula::kBitmapBytes + static_cast<std::size_t>(row * 32 + column)] =
          static_cast<std::uint8_t>(0x40 | ((column + 4) & 7) << 3 | (column & 7));
    }
  return screen;
}

// Code at 32768 that shows a title for three seconds, clears the screen to
// black, and a second later draws a logo band across it, which stays while
// the game loads: no burst writes most of the screen but the clearing.
inline Bytes LogoBandOnBlack(const Bytes& title) {
  Bytes code = UnpackToTheScreen(32768 + 128);
  made::Append(code, WaitFrames(150));
  made::Append(code, ClearToBlack());
  made::Append(code, WaitFrames(50));
  made::Append(code, Bytes{
                         0x21, 0x00, 0x49,  //        LD HL,0x4900: line 1 of row 8
                         0x0E, 0x06,        //        LD C,6: lines
                         0xE5,              // line:  PUSH HL
                         0x06, 0x80,        //        LD B,128: rows 8 to 11
                         0x36, 0x3C,        // fill:  LD (HL),0x3C
                         0x23,              //        INC HL
                         0x10, 0xFB,        //        DJNZ fill
                         0xE1,              //        POP HL
                         0x24,              //        INC H: the next line
                         0x0D,              //        DEC C
                         0x20, 0xF3,        //        JR NZ,line
                         0x21, 0x00, 0x59,  //        LD HL,0x5900: row 8's colours
                         0x06, 0x80,        //        LD B,128
                         0x0E, 0x00,        //        LD C,0: the column
                         0x79,              // cell:  LD A,C
                         0xE6, 0x07,        //        AND 7: ink
                         0x5F,              //        LD E,A
                         0xC6, 0x04,        //        ADD A,4
                         0xE6, 0x07,        //        AND 7: paper
                         0x07, 0x07, 0x07,  //        RLCA x 3
                         0xB3,              //        OR E
                         0xF6, 0x40,        //        OR 0x40: bright
                         0x77,              //        LD (HL),A
                         0x23,              //        INC HL
                         0x0C,              //        INC C
                         0x10, 0xED,        //        DJNZ cell
                         0x18, 0xFE,        //        JR $
                     });
  return WithTheGame(CodeWith(code, 128, RunLengths(title)));
}

// Code at 32768 that clears the screen to black but for the strip along
// its foot, two rows of white, as a BASIC loader leaves its lower screen,
// and shows it while the game loads: no picture.
inline Bytes BlackButItsFoot() {
  Bytes code = ClearToBlack();
  made::Append(
      code, Bytes{
                0x21, 0xC0, 0x5A, 0x11, 0xC1, 0x5A,  // LD HL,0x5AC0: row 22; LD DE,0x5AC1
                0x01, 0x3F, 0x00, 0x36, 0x38,        // LD BC,63; LD (HL),0x38: white
                0xED, 0xB0,                          // LDIR
                0x18, 0xFE,                          // JR $
            });
  return WithTheGame(code);
}

// A made tape, what the thumbnail must show (nothing for none), and why;
// for a tape that shows several screens for a second or more each, the
// others that are right too.
struct TLoadingTape {
  std::string Name;
  Bytes File;
  std::optional<Bytes> Screen;
  std::vector<Bytes> AlsoRight = {};
  // Whether Shown is one of the screens that are right.
  bool Right(const Bytes& Shown) const {
    return Screen == Shown ||
           std::find(AlsoRight.begin(), AlsoRight.end(), Shown) != AlsoRight.end();
  }
};

// A tape whose every screen in Screens is right (none: no screen).
inline TLoadingTape AnyOf(std::string Name, Bytes File, std::vector<Bytes> Screens) {
  if (Screens.empty()) return {std::move(Name), std::move(File), std::nullopt};
  Bytes first = Screens.front();
  Screens.erase(Screens.begin());
  return {std::move(Name), std::move(File), std::move(first), std::move(Screens)};
}

inline std::vector<TLoadingTape> WritingWhileShownTapes() {
  const Bytes picture = Picture(6), title = Picture(3);
  return {
      AnyOf("counts-down.tap", CountsDown(title, picture), CountdownScreens(picture)),
      AnyOf("animated.tap", Animated(title, picture), AnimatedScreens(picture)),
      {"logo-band.tap", LogoBandOnBlack(title), LogoBand()},
      {"no-screen-black-but-its-foot.tap", BlackButItsFoot(), std::nullopt},
  };
}

inline std::vector<TLoadingTape> LoadingTapes() {
  const Bytes picture = Picture(0), other = Picture(3);
  std::vector<TLoadingTape> tapes = {
      {"screen-in-halves.tap", ScreenInHalves(picture), picture},
      {"packed-screen.tap", PackedScreen(picture), picture},
      {"loaded-by-its-code.tap", LoadedByItsCode(picture), picture},
      {"ear-level.tzx", EarLevel(picture, other), picture},
      {"no-screen-never-loads.tzx", NeverLoads(), std::nullopt},
      {"no-screen-noise-forever.tap", NoiseForever(), std::nullopt},
      {"pixels-then-colours.tap", PixelsThenColours(picture), picture},
      {"pixels-for-a-while.tap", PixelsForAWhile(picture), InkOnPaper(picture)},
      {"banner-while-the-game-loads.tap", BannerWhileTheGameLoads(picture), picture},
      {"no-screen-banner-only.tap", PackedScreen(Banner()), std::nullopt},
      {"no-screen-bad-checksum.tap", BadChecksum(picture), std::nullopt},
      {"wrong-guess.tap", WrongGuess(other, picture), picture},
      {"turbo-blocks-at-rom-speed.tzx", TurboAtRomSpeed(picture), picture},
      {"timed-in-shared-memory.tap", TimedInSharedMemory(picture, other), picture},
      {"waits-for-the-floating-bus.tap", WaitsForTheFloatingBus(picture), picture},
      {"ear-output-on-the-input.tap", EarOutputOnTheInput(picture, other), picture},
  };
  if (const auto turbo = TurboLoaded(picture))
    tapes.push_back({"turbo-loader.tzx", *turbo, picture});
  return tapes;
}

}  // namespace loading
