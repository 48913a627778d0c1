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
#include "screen.h"

namespace containers {
namespace {

using TData = std::span<const std::uint8_t>;

// A tape block as the ROM sees it: the flag byte, the data, the checksum.
// Blocks that carry no data (pauses, tones, texts) are not in the list.
struct TTape {
  std::vector<TData> Blocks;
  std::optional<TData> ScreenBlock;  // a TZX "Spectrum Screen" block's screen
  std::string Why;                   // why the tape could not be read
};

TTape Unreadable(std::string Why) { return TTape{{}, std::nullopt, std::move(Why)}; }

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

// The loading screen among a tape's blocks: the data block right after the
// first header of a CODE file of 6912 bytes at 16384; failing that, the
// first data block of a screen's length, whatever came before it (loaders
// often load the screen elsewhere, or without a header, and copy it).
TFound ScreenAmong(const TTape& Tape) {
  if (!Tape.Why.empty()) return NotFound(Tape.Why);
  if (Tape.ScreenBlock) return Found(*Tape.ScreenBlock);
  const auto& blocks = Tape.Blocks;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
    if (IsScreenHeader(blocks[i]) && IsScreenData(blocks[i + 1]))
      return Found(blocks[i + 1].subspan(1, screen::kScreenBytes));
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (IsScreenData(blocks[i])) return Found(blocks[i].subspan(1, screen::kScreenBytes));
  return NotFound("no loading screen among its " + std::to_string(blocks.size()) +
                  " data blocks");
}

// TAP: each block is its 2-byte length and that many bytes.
TTape TapBlocks(const TBytes& File) {
  TTape tape;
  for (std::size_t at = 0; at < File.Size();) {
    const auto length = File.Word(at);
    const auto block = length ? File.Slice(at + 2, *length) : std::nullopt;
    if (!block)
      return Unreadable("a block at byte " + std::to_string(at) + " runs past the end");
    if (!block->empty()) tape.Blocks.push_back(*block);
    at += 2 + *length;
  }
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
// where that data lies. Unknown blocks follow the format's extension rule:
// a 4-byte length after the ID.
struct TTzxBlock {
  std::optional<std::size_t> End;  // nothing when a length runs past the file
  std::optional<TData> Data;
};

// A block whose body is Fixed bytes, then a Width-byte count of Unit bytes
// found at CountAt within it.
TTzxBlock Counted(const TBytes& File, std::size_t Body, std::size_t Fixed,
                  std::size_t CountAt, int Width, std::size_t Unit = 1) {
  const auto count = File.Number(Body + CountAt, Width);
  if (!count) return {};
  const std::size_t size = Fixed + static_cast<std::size_t>(*count) * Unit;
  if (!File.Has(Body, size)) return {};
  return {Body + size, std::nullopt};
}

// A data-carrying block: Fixed bytes of timings ending in the data's length,
// a Width-byte number at LengthAt, then the data.
TTzxBlock Carrying(const TBytes& File, std::size_t Body, std::size_t Fixed,
                   std::size_t LengthAt, int Width) {
  const auto length = File.Number(Body + LengthAt, Width);
  const auto data = length ? File.Slice(Body + Fixed, *length) : std::nullopt;
  if (!data) return {};
  return {Body + Fixed + *length, data};
}

// Archive information (0x32): a length word, then a count of texts, each an
// ID, a length and the text. The texts are what the block is: some writers
// got the length word wrong by a byte, so the block ends where its texts do.
TTzxBlock ArchiveInfo(const TBytes& File, std::size_t Body) {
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

TTzxBlock TzxBlock(const TBytes& File, std::uint8_t Id, std::size_t Body) {
  switch (Id) {
    case 0x10:
      return Carrying(File, Body, 4, 2, 2);  // standard speed
    case 0x11:
      return Carrying(File, Body, 18, 15, 3);  // turbo speed
    case 0x14:
      return Carrying(File, Body, 10, 7, 3);  // pure data
    case 0x12:
      return Counted(File, Body, 4, 0, 1, 0);  // pure tone
    case 0x13:
      return Counted(File, Body, 1, 0, 1, 2);  // pulses
    case 0x15:
      return Counted(File, Body, 8, 5, 3);  // direct recording
    case 0x20:
    case 0x23:
    case 0x24:  // pause, jump, loop
      return Counted(File, Body, 2, 0, 1, 0);
    case 0x21:
    case 0x30:
      return Counted(File, Body, 1, 0, 1);  // group, text
    case 0x22:
    case 0x25:
    case 0x27:
      return {Body, std::nullopt};  // ends, return
    case 0x26:
      return Counted(File, Body, 2, 0, 2, 2);  // call sequence
    case 0x28:
      return Counted(File, Body, 2, 0, 2);  // select
    case 0x32:
      return ArchiveInfo(File, Body);
    case 0x31:
      return Counted(File, Body, 2, 1, 1);  // message
    case 0x33:
      return Counted(File, Body, 1, 0, 1, 3);  // hardware
    case 0x34:
      return Counted(File, Body, 8, 0, 1, 0);  // emulation info
    case 0x35:
      return Counted(File, Body, 20, 16, 4);  // custom info
    case 0x40:
      return Counted(File, Body, 4, 1, 3);  // snapshot
    case 0x5A:
      return Counted(File, Body, 9, 0, 1, 0);  // glue
    default:
      return Counted(File, Body, 4, 0, 4);  // 0x16-0x19, 0x2A, 0x2B, new ones
  }
}

// TZX: "ZXTape!", 0x1A and the version, then blocks, each an ID and a body.
// The blocks are read in the order they are stored: jumps and loops are
// for playing the tape, and following them is not needed to find a block.
TTape TzxBlocks(const TBytes& File) {
  constexpr std::size_t kHeader = 10;
  if (!File.HasText(0, "ZXTape!\x1a") || !File.Has(0, kHeader))
    return Unreadable("no TZX signature");
  TTape tape;
  for (std::size_t at = kHeader; at < File.Size();) {
    const auto id = static_cast<std::uint8_t>(*File.Byte(at));
    const TTzxBlock block = TzxBlock(File, id, at + 1);
    if (!block.End)
      return Unreadable("block 0x" + std::string(1, "0123456789ABCDEF"[id >> 4]) +
                        "0123456789ABCDEF"[id & 15] + " at byte " + std::to_string(at) +
                        " runs past the end");
    if (block.Data) tape.Blocks.push_back(*block.Data);
    if (id == 0x35 && !tape.ScreenBlock && File.HasText(at + 1, kScreenInfoId))
      tape.ScreenBlock = ScreenInfo(*File.Slice(at + 21, *block.End - (at + 21)));
    at = *block.End;
  }
  return tape;
}

// PZX: blocks of a 4-letter tag, a 4-byte size and a body, the first
// "PZXT". A DATA block's body: the bit count (its top bit the initial
// level), the tail pulse, the two pulse sequences' lengths and pulses, then
// the bits, whole bytes first.
std::optional<TData> PzxData(const TBytes& Body) {
  const auto bits = Body.Number(0, 4);
  const auto zero = Body.Byte(6), one = Body.Byte(7);
  if (!bits || !zero || !one) return std::nullopt;
  const std::size_t pulses = 8 + 2 * (*zero + *one);
  const std::size_t bytes = ((*bits & 0x7FFFFFFFu) + 7) / 8;
  return Body.Slice(pulses, bytes);
}

TTape PzxBlocks(const TBytes& File) {
  if (!File.HasText(0, "PZXT")) return Unreadable("no PZX signature");
  TTape tape;
  for (std::size_t at = 0; at < File.Size();) {
    const auto size = File.Number(at + 4, 4);
    const auto body = size ? File.Slice(at + 8, *size) : std::nullopt;
    if (!body)
      return Unreadable("a block at byte " + std::to_string(at) + " runs past the end");
    if (File.HasText(at, "DATA")) {
      const auto data = PzxData(TBytes(*body));
      if (!data)
        return Unreadable("a data block at byte " + std::to_string(at) + " is cut short");
      tape.Blocks.push_back(*data);
    }
    at += 8 + *size;
  }
  return tape;
}

}  // namespace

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
