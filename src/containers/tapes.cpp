// Tapes: TAP, TZX and PZX. Each is read into the list of its data blocks,
// every length checked against the file; then one rule finds the loading
// screen in that list, as the ROM would load it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"
#include "containers.h"
#include "rom_timings.h"
#include "screen.h"

namespace containers {
namespace {

using TData = std::span<const std::uint8_t>;

// A tape block as the ROM sees it: the flag byte, the data, the checksum;
// and whether it is stored at the ROM's own speed, so that the ROM's
// loading routine can read it. Blocks that carry no data (pauses, tones,
// texts) are not in the list.
struct TBlock {
  TData Data;
  bool RomSpeed = true;
};
struct TTape {
  std::vector<TBlock> Blocks;
  std::optional<TData> ScreenBlock;  // a TZX "Spectrum Screen" block's screen
  std::string Why;                   // why the tape could not be read
};

// A standard header, 19 bytes with flag 0: type, name, data length, then
// the first parameter, the load address of a CODE file.
constexpr std::size_t kHeaderBytes = 19;
constexpr std::uint8_t kHeaderFlag = 0x00, kDataFlag = 0xFF, kCodeType = 3;
constexpr std::size_t kScreenBlockBytes = screen::kScreenBytes + 2;  // flag, checksum

bool IsHeader(TData Block) {
  return Block.size() == kHeaderBytes && Block[0] == kHeaderFlag;
}

bool IsScreenHeader(TData Block) {
  const TBytes header(Block);
  return IsHeader(Block) && Block[1] == kCodeType &&
         header.Word(12) == screen::kScreenBytes &&
         header.Word(14) == screen::kScreenAddress;
}

bool IsScreenData(TData Block) {
  return Block.size() == kScreenBlockBytes && Block[0] == kDataFlag;
}

// Whether a pulse of Length T-states is within an eighth of the ROM's.
bool NearTheRoms(std::uint32_t Length, std::uint32_t Roms) {
  return Length * 8 >= Roms * 7 && Length * 8 <= Roms * 9;
}

// Whether the words from At on are pulse lengths near the ROM's, in turn.
bool NearTheRoms(TBytes Bytes, std::size_t At, std::span<const std::uint32_t> Roms) {
  for (std::size_t i = 0; i < Roms.size(); ++i) {
    const auto length = Bytes.Word(At + 2 * i);
    if (!length || !NearTheRoms(*length, Roms[i])) return false;
  }
  return true;
}

// The loading screen among a tape's blocks: the data block right after the
// first header of a CODE file of 6912 bytes at 16384; failing that, as a
// guess, the first data block of a screen's length at the ROM's speed,
// whatever came before it (loaders often load the screen elsewhere, or
// without a header, and copy it). A block of a loader's own speed is read
// by the loader's own code, which may make anything of it.
TFound ScreenAmong(const TTape& Tape) {
  if (!Tape.Why.empty()) return NotFound(Tape.Why);
  if (Tape.ScreenBlock) return Found(*Tape.ScreenBlock);
  const auto& blocks = Tape.Blocks;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
    if (IsScreenHeader(blocks[i].Data) && IsScreenData(blocks[i + 1].Data))
      return Found(blocks[i + 1].Data.subspan(1, screen::kScreenBytes));
  for (const TBlock& block : blocks)
    if (block.RomSpeed && IsScreenData(block.Data)) {
      TFound found = Found(block.Data.subspan(1, screen::kScreenBytes));
      found.Guessed = true;
      return found;
    }
  return NotFound("no loading screen among its " + std::to_string(blocks.size()) +
                  " data blocks");
}

// TAP: each block is its 2-byte length and that many bytes. Visit is
// called with each block's body, empty ones included; the answer is why the
// file could not be read, or "".
template <typename TVisit>
std::string ForEachTapBlock(TBytes File, TVisit Visit) {
  for (std::size_t at = 0; at < File.Size();) {
    const auto length = File.Word(at);
    const auto block = length ? File.Slice(at + 2, *length) : std::nullopt;
    if (!block) return "a block at byte " + std::to_string(at) + " runs past the end";
    Visit(*block);
    at += 2 + *length;
  }
  return "";
}

TTape TapBlocks(TBytes File) {
  TTape tape;
  tape.Why = ForEachTapBlock(File, [&](TData block) {
    if (!block.empty()) tape.Blocks.push_back({block});
  });
  return tape;
}

// TZX "Spectrum Screen" custom information (block 0x35): a description's
// length and text, the border colour, then the screen, of any layout.
constexpr std::string_view kScreenInfoId = "Spectrum Screen ";
std::optional<TData> ScreenInfo(TData Info) {
  const TBytes info(Info);
  const auto described = info.Byte(0);
  if (!described || !info.Has(0, *described + 2u)) return std::nullopt;
  const TData screenBytes = Info.subspan(*described + 2u);
  if (!screen::IsAScreenFilesLength(screenBytes.size())) return std::nullopt;
  return screenBytes;
}

// Where a TZX block's body ends and, for blocks that carry tape data,
// where that data lies.
struct TTzxBlock {
  std::optional<std::size_t> End;  // nothing when a length runs past the file
  std::optional<TData> Data;
};

// A TZX block's body: Fixed bytes, then Count x Unit bytes more, the count
// being the Width-byte number at CountAt (no count for Width 0). The data
// blocks' count is their data's length, and the data follows the fixed part.
struct TShape {
  std::uint8_t Id;
  std::size_t Fixed, CountAt;
  int Width;
  std::size_t Unit;
  bool Carries;
};
constexpr TShape kShapes[] = {
    {0x10, 4, 2, 2, 1, true},     // standard speed data: pause, length
    {0x11, 18, 15, 3, 1, true},   // turbo speed data: timings, length
    {0x14, 10, 7, 3, 1, true},    // pure data: timings, length
    {0x12, 4, 0, 0, 0, false},    // pure tone
    {0x13, 1, 0, 1, 2, false},    // pulses
    {0x15, 8, 5, 3, 1, false},    // direct recording
    {0x20, 2, 0, 0, 0, false},    // pause
    {0x21, 1, 0, 1, 1, false},    // group start
    {0x22, 0, 0, 0, 0, false},    // group end
    {0x23, 2, 0, 0, 0, false},    // jump
    {0x24, 2, 0, 0, 0, false},    // loop start
    {0x25, 0, 0, 0, 0, false},    // loop end
    {0x26, 2, 0, 2, 2, false},    // call sequence
    {0x27, 0, 0, 0, 0, false},    // return
    {0x28, 2, 0, 2, 1, false},    // select
    {0x30, 1, 0, 1, 1, false},    // text
    {0x31, 2, 1, 1, 1, false},    // message
    {0x33, 1, 0, 1, 3, false},    // hardware
    {0x34, 8, 0, 0, 0, false},    // emulation information
    {0x35, 20, 16, 4, 1, false},  // custom information
    {0x40, 4, 1, 3, 1, false},    // snapshot
    {0x5A, 9, 0, 0, 0, false},    // glue: another file's header
};
// Blocks not above (0x16-0x19, 0x2A, 0x2B, later ones) follow the format's
// extension rule: a 4-byte length after the ID.
constexpr TShape kExtension = {0, 4, 0, 4, 1, false};

TTzxBlock Shaped(TBytes File, std::size_t Body, const TShape& Shape) {
  const auto count = Shape.Width ? File.Number(Body + Shape.CountAt, Shape.Width) : 0u;
  if (!count) return {};
  const std::size_t size = Shape.Fixed + std::size_t{*count} * Shape.Unit;
  if (!File.Has(Body, size)) return {};
  if (!Shape.Carries) return {Body + size, std::nullopt};
  return {Body + size, File.Slice(Body + Shape.Fixed, *count)};
}

// Archive information (0x32): a length word, then a count of texts, each an
// ID, a length and the text. The texts are what the block is: some writers
// got the length word wrong by a byte, so the block ends where its texts do.
TTzxBlock ArchiveInfo(TBytes File, std::size_t Body) {
  const auto count = File.Byte(Body + 2);
  if (!count) return {};
  std::size_t at = Body + 3;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto length = File.Byte(at + 1);
    if (!length || !File.Has(at, 2 + *length)) return {};
    at += 2 + *length;
  }
  return {at, std::nullopt};
}

TTzxBlock TzxBlock(TBytes File, std::uint8_t Id, std::size_t Body) {
  if (Id == 0x32) return ArchiveInfo(File, Body);
  for (const TShape& shape : kShapes)
    if (shape.Id == Id) return Shaped(File, Body, shape);
  return Shaped(File, Body, kExtension);
}

std::string Hex(std::uint8_t Byte) {
  return std::string{"0123456789ABCDEF"[Byte >> 4], "0123456789ABCDEF"[Byte & 15]};
}

// TZX: "ZXTape!", 0x1A and the version, then blocks, each an ID and a body.
// Visit is called with each block's ID, where it starts and where it ends;
// the answer is why the file could not be read, or "".
template <typename TVisit>
std::string ForEachTzxBlock(TBytes File, TVisit Visit) {
  constexpr std::size_t kHeader = 10;
  if (!File.HasText(0, "ZXTape!\x1a") || !File.Has(0, kHeader)) return "no TZX signature";
  for (std::size_t at = kHeader; at < File.Size();) {
    const auto id = static_cast<std::uint8_t>(*File.Byte(at));
    const TTzxBlock block = TzxBlock(File, id, at + 1);
    if (!block.End)
      return "block 0x" + Hex(id) + " at byte " + std::to_string(at) +
             " runs past the end";
    Visit(id, at, block);
    at = *block.End;
  }
  return "";
}

// Whether a turbo block's timings (pilot, syncs, a 0's and a 1's pulses,
// each a word from Body on) are the ROM's, near enough for it to read.
bool IsRomSpeedTurbo(TBytes File, std::size_t Body) {
  using namespace rom_timings;
  constexpr std::uint32_t kRoms[] = {kPilotPulse, kFirstSyncPulse, kSecondSyncPulse,
                                     kZeroPulse, kOnePulse};
  return NearTheRoms(File, Body, kRoms);
}

// The blocks are read in the order they are stored: jumps and loops are
// for playing the tape, and following them is not needed to find a block.
// Standard blocks are at the ROM's speed; turbo blocks when their timings
// are the ROM's; pure data, without a pilot or syncs, never.
TTape TzxBlocks(TBytes File) {
  TTape tape;
  tape.Why =
      ForEachTzxBlock(File, [&](std::uint8_t id, std::size_t at, const TTzxBlock& block) {
        if (block.Data)
          tape.Blocks.push_back(
              {*block.Data, id == 0x10 || (id == 0x11 && IsRomSpeedTurbo(File, at + 1))});
        if (id == 0x35 && !tape.ScreenBlock && File.HasText(at + 1, kScreenInfoId))
          tape.ScreenBlock = ScreenInfo(*File.Slice(at + 21, *block.End - (at + 21)));
      });
  return tape;
}

// PZX: blocks of a 4-letter tag, a 4-byte size and a body, the first
// "PZXT". A DATA block's body: the bit count (its top bit the initial
// level), the tail pulse, the two pulse sequences' lengths and pulses, then
// the bits, whole bytes first.
std::optional<TData> PzxData(TBytes Body) {
  const auto bits = Body.Number(0, 4);
  const auto zero = Body.Byte(6), one = Body.Byte(7);
  if (!bits || !zero || !one) return std::nullopt;
  const std::size_t pulses = 8 + 2 * (*zero + *one);
  const std::size_t bytes = ((*bits & 0x7FFFFFFFu) + 7) / 8;
  return Body.Slice(pulses, bytes);
}

// Whether a PZX data block's bits are the ROM's: two pulses for each, of
// the ROM's lengths for a 0 and for a 1.
bool IsRomSpeedPzx(TBytes Body) {
  using rom_timings::kOnePulse, rom_timings::kZeroPulse;
  constexpr std::uint32_t kRoms[] = {kZeroPulse, kZeroPulse, kOnePulse, kOnePulse};
  return Body.Byte(6) == 2u && Body.Byte(7) == 2u && NearTheRoms(Body, 8, kRoms);
}

// Visit is called with each PZX block's tag's offset and body; the answer
// is why the file could not be read, or "".
template <typename TVisit>
std::string ForEachPzxBlock(TBytes File, TVisit Visit) {
  if (!File.HasText(0, "PZXT")) return "no PZX signature";
  for (std::size_t at = 0; at < File.Size();) {
    const auto size = File.Number(at + 4, 4);
    const auto body = size ? File.Slice(at + 8, *size) : std::nullopt;
    if (!body) return "a block at byte " + std::to_string(at) + " runs past the end";
    Visit(at, *body);
    at += 8 + *size;
  }
  return "";
}

TTape PzxBlocks(TBytes File) {
  TTape tape;
  tape.Why = ForEachPzxBlock(File, [&](std::size_t at, TData body) {
    if (!File.HasText(at, "DATA") || !tape.Why.empty()) return;
    const auto data = PzxData(TBytes(body));
    if (data)
      tape.Blocks.push_back({*data, IsRomSpeedPzx(TBytes(body))});
    else
      tape.Why = "a data block at byte " + std::to_string(at) + " is cut short";
  });
  return tape;
}

}  // namespace

TTapeEntries TapeEntries(TFormat Format, std::span<const std::uint8_t> File) {
  const TBytes file(File);
  TTapeEntries tape;
  switch (Format) {
    case TFormat::Tap:
      tape.Why = ForEachTapBlock(file, [&](TData body) {
        tape.Entries.push_back({0, body});
      });
      break;
    case TFormat::Tzx:
      tape.Why = ForEachTzxBlock(
          file, [&](std::uint8_t id, std::size_t at, const TTzxBlock& block) {
            tape.Entries.push_back({id, File.subspan(at + 1, *block.End - (at + 1))});
          });
      break;
    case TFormat::Pzx:
      tape.Why = ForEachPzxBlock(file, [&](std::size_t at, TData body) {
        tape.Entries.push_back({*file.Number(at, 4), body});
      });
      break;
    default:
      tape.Why = "not a tape";
  }
  if (!tape.Why.empty()) tape.Entries.clear();
  return tape;
}

TFound ScreenOfTap(std::span<const std::uint8_t> File) {
  return ScreenAmong(TapBlocks(TBytes(File)));
}
TFound ScreenOfTzx(std::span<const std::uint8_t> File) {
  return ScreenAmong(TzxBlocks(TBytes(File)));
}
TFound ScreenOfPzx(std::span<const std::uint8_t> File) {
  return ScreenAmong(PzxBlocks(TBytes(File)));
}

}  // namespace containers
