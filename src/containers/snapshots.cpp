// Snapshots: SNA, Z80 and SZX. Each gives the memory the machine was
// showing its screen from, and the screen is read out of it in the layout
// the machine's video mode gave (a Timex mode, a ULAplus palette).
#include <zlib.h>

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

constexpr std::size_t kPage = 16384;  // a 16 KiB bank of memory
constexpr std::size_t kSecondScreen =
    0x2000;                            // the Timex second screen, in the bank at 0x4000
constexpr unsigned kShadowScreen = 8;  // port 0x7FFD's bit: bank 7 is shown, not bank 5

unsigned ShownBank(bool Is128K, unsigned Port7FFD) {
  return Is128K && (Port7FFD & kShadowScreen) ? 7 : 5;
}

// The screen in Bank (the 16 KiB the screen is shown from), in the layout
// that the Timex video mode (port 0xFF's low bits) gives: hi-res (bit 2),
// hi-colour (bit 1), the second screen (bit 0), or the first. Hi-res keeps
// the port's value as its colour byte; a ULAplus palette follows the screen.
TFound ScreenInBank(TData Bank, unsigned TimexMode, std::optional<TData> Palette) {
  std::vector<std::uint8_t> file;
  const auto add = [&](std::size_t At, std::size_t Count) {
    file.insert(file.end(), Bank.begin() + static_cast<std::ptrdiff_t>(At),
                Bank.begin() + static_cast<std::ptrdiff_t>(At + Count));
  };
  if (TimexMode & 4) {
    add(0, screen::kBitmapBytes);
    add(kSecondScreen, screen::kBitmapBytes);
    file.push_back(static_cast<std::uint8_t>(TimexMode));
  } else if (TimexMode & 2) {
    add(0, screen::kBitmapBytes);
    add(kSecondScreen, screen::kBitmapBytes);
  } else {
    add(TimexMode & 1 ? kSecondScreen : 0, screen::kScreenBytes);
  }
  if (Palette) file.insert(file.end(), Palette->begin(), Palette->end());
  return Found(file);
}

// Z80's run-length coding: ED ED n b stands for n bytes b; everything else
// is itself. Unpacks exactly Size bytes from the start of Packed; nothing
// when a run goes past Size or the input ends first. Consumed, when given,
// is set to the bytes of Packed used.
std::optional<std::vector<std::uint8_t>> Unpack(TData Packed, std::size_t Size,
                                                std::size_t* Consumed = nullptr) {
  std::vector<std::uint8_t> out;
  out.reserve(Size);
  std::size_t at = 0;
  while (out.size() < Size) {
    if (at >= Packed.size()) return std::nullopt;
    if (at + 1 < Packed.size() && Packed[at] == 0xED && Packed[at + 1] == 0xED) {
      if (at + 3 >= Packed.size()) return std::nullopt;
      const std::size_t run = Packed[at + 2];
      if (run > Size - out.size()) return std::nullopt;
      out.insert(out.end(), run, Packed[at + 3]);
      at += 4;
    } else {
      out.push_back(Packed[at++]);
    }
  }
  if (Consumed) *Consumed = at;
  return out;
}

// zlib's stream, inflated to exactly one bank: a stream that would give
// more stops one byte past it and is refused, as is one that gives less.
std::optional<std::vector<std::uint8_t>> Inflate(TData Packed) {
  std::vector<std::uint8_t> out(kPage + 1);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(Packed.data());
  stream.avail_in = static_cast<uInt>(Packed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t made = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END || made != kPage) return std::nullopt;
  out.resize(kPage);
  return out;
}

// SNA: a 27-byte header and the 48K of RAM from 0x4000. A 128K snapshot
// adds the PC, port 0x7FFD, a TR-DOS flag and the other banks in order,
// leaving out 5, 2 and the one paged at 0xC000, which are the first 48K.
constexpr std::size_t kSnaHeader = 27, kSna48K = kSnaHeader + 3 * kPage;

TFound ScreenOfSna128(TData File) {
  const unsigned port = File[kSna48K + 2];
  const unsigned paged = port & 7;
  const bool pagedTwice = paged == 2 || paged == 5;  // then six banks follow, not five
  if (File.size() != kSna48K + 4 + (pagedTwice ? 6 : 5) * kPage)
    return NotFound("its length does not fit the bank paged in (" +
                    std::to_string(paged) + ")");
  const unsigned shown = ShownBank(true, port);
  std::size_t at = kSnaHeader;  // bank 5 comes first
  if (shown == 7 && paged == 7) {
    at = kSnaHeader + 2 * kPage;
  } else if (shown == 7) {
    std::size_t index = 0;
    for (unsigned bank = 0; bank < 7; ++bank)
      if (bank != 2 && bank != 5 && bank != paged) ++index;
    at = kSna48K + 4 + index * kPage;
  }
  return ScreenInBank(File.subspan(at, kPage), 0, std::nullopt);
}

// Z80 version 1: a 30-byte header and the 48K of RAM, run-length coded
// when bit 5 of byte 12 says so (a byte 12 of 255 stands for 1).
constexpr std::size_t kZ80Header = 30;

TFound ScreenOfZ80Version1(TData File) {
  const unsigned flags = File[12] == 255 ? 1 : File[12];
  const TData data = File.subspan(kZ80Header);
  std::vector<std::uint8_t> memory;
  if (flags & 0x20) {
    auto unpacked = Unpack(data, 3 * kPage);
    if (!unpacked) return NotFound("its packed memory is not 48K");
    memory = std::move(*unpacked);
  } else if (data.size() == 3 * kPage) {
    memory.assign(data.begin(), data.end());
  } else {
    return NotFound("its memory is " + std::to_string(data.size()) + " bytes, not 48K");
  }
  return ScreenInBank(std::span(memory).first(kPage), 0, std::nullopt);
}

// Z80 versions 2 and 3: after the header, a further header of 23 (version
// 2) or 54 or 55 bytes (version 3), then pages of 16 KiB, each a length
// (0xFFFF: stored as it is), a page number and the bytes. The machine
// (byte 34, whose numbers differ between the versions) tells how pages are
// numbered: on 48K machines page 8 is the RAM at 0x4000; on 128K machines
// page n + 3 is bank n. Byte 35 is port 0x7FFD; on a Timex machine byte 36
// is port 0xFF.
enum class TMachine { Spectrum48K, Spectrum128K, Timex };

std::optional<TMachine> Z80Machine(unsigned Version, unsigned Hardware) {
  if (Version == 2) {
    if (Hardware <= 2) return TMachine::Spectrum48K;
    if (Hardware <= 13)
      return TMachine::Spectrum128K;  // 3, 4; others as version 3 has them
    return std::nullopt;
  }
  if (Hardware <= 3 || Hardware == 11) return TMachine::Spectrum48K;
  if (Hardware <= 13) return TMachine::Spectrum128K;
  if (Hardware == 14 || Hardware == 15 || Hardware == 128) return TMachine::Timex;
  return std::nullopt;
}

unsigned Z80ScreenPage(TMachine Machine, unsigned Port7FFD) {
  if (Machine != TMachine::Spectrum128K) return 8;
  return 3 + ShownBank(true, Port7FFD);
}

TFound ScreenOfZ80Pages(TData File) {
  const TBytes bytes(File);
  const unsigned extra = *bytes.Word(30);
  const unsigned version = extra == 23 ? 2 : (extra == 54 || extra == 55) ? 3 : 0;
  if (version == 0 || !bytes.Has(32, extra))
    return NotFound("its extra header (" + std::to_string(extra) +
                    " bytes) is of no known version");
  const auto machine = Z80Machine(version, File[34]);
  if (!machine) return NotFound("machine " + std::to_string(File[34]) + " is not known");
  const unsigned wanted = Z80ScreenPage(*machine, File[35]);
  const unsigned timexMode = *machine == TMachine::Timex ? File[36] : 0;
  std::optional<TData> shown;
  bool shownIsPacked = false;  // only the length 0xFFFF says a page is stored as it is
  for (std::size_t at = 32 + extra; at < File.size();) {
    const auto length = bytes.Word(at);
    const auto page = bytes.Byte(at + 2);
    const std::size_t stored = length == 0xFFFF ? kPage : length.value_or(0);
    const auto data = page ? bytes.Slice(at + 3, stored) : std::nullopt;
    if (!data)
      return NotFound("a page at byte " + std::to_string(at) + " runs past the end");
    if (*page == wanted && !shown) {
      shown = data;
      shownIsPacked = length != 0xFFFF;
    }
    at += 3 + stored;
  }
  if (!shown) return NotFound("it has no page " + std::to_string(wanted));
  if (!shownIsPacked) return ScreenInBank(*shown, timexMode, std::nullopt);
  std::size_t used = 0;
  const auto bank = Unpack(*shown, kPage, &used);
  if (!bank || used != shown->size())
    return NotFound("page " + std::to_string(wanted) + " does not unpack to 16 KiB");
  return ScreenInBank(*bank, timexMode, std::nullopt);
}

// SZX: "ZXST", the version, the machine and flags, then chunks of a 4-letter
// ID, a 4-byte size and a body. RAMP holds a bank (its flags' bit 0: zlib),
// SPCR port 0x7FFD, SCLD the Timex port 0xFF, PLTT a ULAplus palette.
bool IsSzx128K(unsigned Machine) {
  constexpr std::array k128K = {2u, 3u, 4u, 5u, 6u, 7u, 10u, 13u, 14u, 16u};
  return std::find(k128K.begin(), k128K.end(), Machine) != k128K.end();
}

struct TSzxState {
  unsigned Port7FFD = 0, TimexMode = 0;
  std::optional<TData> Palette;
  std::array<std::optional<TData>, 8> Ramp;  // each bank's chunk body
  std::array<bool, 8> Packed{};
};

void ReadSzxChunk(TBytes Chunk, std::string_view Id, TSzxState& State) {
  if (Id == "SPCR" && Chunk.Has(0, 2)) State.Port7FFD = *Chunk.Byte(1);
  if (Id == "SCLD" && Chunk.Has(0, 2)) State.TimexMode = *Chunk.Byte(1);
  if (Id == "PLTT" && Chunk.Byte(0) == 1u)
    State.Palette = Chunk.Slice(2, screen::kPaletteBytes);
  if (Id == "RAMP" && Chunk.Has(0, 3) && *Chunk.Byte(2) < 8) {
    const unsigned bank = *Chunk.Byte(2);
    if (State.Ramp[bank]) return;
    State.Ramp[bank] = Chunk.Slice(3, Chunk.Size() - 3);
    State.Packed[bank] = *Chunk.Word(0) & 1;
  }
}

}  // namespace

TFound ScreenOfSna(std::span<const std::uint8_t> File) {
  if (File.size() == kSna48K)
    return ScreenInBank(File.subspan(kSnaHeader, kPage), 0, std::nullopt);
  if (File.size() > kSna48K + 4) return ScreenOfSna128(File);
  return NotFound("not a 48K or 128K snapshot (" + std::to_string(File.size()) +
                  " bytes)");
}

TFound ScreenOfZ80(std::span<const std::uint8_t> File) {
  if (File.size() < kZ80Header + 2) return NotFound("shorter than its header");
  const bool version1 = File[6] != 0 || File[7] != 0;  // version 1 gives the PC here
  return version1 ? ScreenOfZ80Version1(File) : ScreenOfZ80Pages(File);
}

TFound ScreenOfSzx(std::span<const std::uint8_t> File) {
  const TBytes bytes(File);
  constexpr std::size_t kHeader = 8;
  if (!bytes.HasText(0, "ZXST") || !bytes.Has(0, kHeader))
    return NotFound("no SZX signature");
  TSzxState state;
  for (std::size_t at = kHeader; at < File.size();) {
    const auto size = bytes.Number(at + 4, 4);
    const auto body = size ? bytes.Slice(at + 8, *size) : std::nullopt;
    if (!body)
      return NotFound("a chunk at byte " + std::to_string(at) + " runs past the end");
    const auto id = *bytes.Slice(at, 4);
    ReadSzxChunk(TBytes(*body),
                 std::string_view(reinterpret_cast<const char*>(id.data()), 4), state);
    at += 8 + *size;
  }
  const unsigned shown = ShownBank(IsSzx128K(File[6]), state.Port7FFD);
  const auto& ramp = state.Ramp[shown];
  if (!ramp) return NotFound("it has no bank " + std::to_string(shown));
  if (!state.Packed[shown]) {
    if (ramp->size() != kPage)
      return NotFound("bank " + std::to_string(shown) + " is not 16 KiB");
    return ScreenInBank(*ramp, state.TimexMode, state.Palette);
  }
  const auto bank = Inflate(*ramp);
  if (!bank)
    return NotFound("bank " + std::to_string(shown) + " does not inflate to 16 KiB");
  return ScreenInBank(*bank, state.TimexMode, state.Palette);
}

}  // namespace containers
