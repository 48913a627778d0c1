// Tapes, snapshots and disk images as the tests make them: each format
// written out here from its own description, field by field, with a screen
// the test chose, so that what a reader finds can be compared with it.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace made {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, std::span<const std::uint8_t> bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
inline void Append(Bytes& to, std::string_view text) {
  to.insert(to.end(), text.begin(), text.end());
}
inline void Number(Bytes& to, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void Put(Bytes& in, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    in[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---- Tapes ----------------------------------------------------------------

// A block as the ROM saves it: the flag, the data, the XOR checksum.
inline Bytes TapeBlock(std::uint8_t flag, std::span<const std::uint8_t> data) {
  Bytes block{flag};
  Append(block, data);
  std::uint8_t sum = flag;
  for (const auto byte : data) sum ^= byte;
  block.push_back(sum);
  return block;
}

// A standard header: type (0 program, 3 code), a 10-letter name, the data's
// length and two parameters (for code, the load address first).
inline Bytes Header(std::uint8_t type, std::string name, unsigned length, unsigned start,
                    unsigned second = 32768) {
  Bytes data{type};
  name.resize(10, ' ');
  Append(data, name);
  Number(data, length, 2);
  Number(data, start, 2);
  Number(data, second, 2);
  return TapeBlock(0x00, data);
}
inline Bytes Data(std::span<const std::uint8_t> data) { return TapeBlock(0xFF, data); }

// TAP: each block behind its 2-byte length.
inline Bytes Tap(const std::vector<Bytes>& blocks) {
  Bytes tap;
  for (const auto& block : blocks) {
    Number(tap, static_cast<std::uint32_t>(block.size()), 2);
    Append(tap, block);
  }
  return tap;
}

// TZX: the signature and version 1.20, then blocks as given (ID and body).
inline Bytes Tzx(const std::vector<Bytes>& blocks) {
  Bytes tzx;
  Append(tzx, "ZXTape!\x1a");
  tzx.push_back(1);
  tzx.push_back(20);
  for (const auto& block : blocks) Append(tzx, block);
  return tzx;
}
inline Bytes Standard(const Bytes& block) {  // 0x10: pause, length, data
  Bytes b{0x10};
  Number(b, 1000, 2);
  Number(b, static_cast<std::uint32_t>(block.size()), 2);
  Append(b, block);
  return b;
}
inline Bytes Turbo(const Bytes& block) {  // 0x11: timings, then a 3-byte length
  Bytes b{0x11};
  for (const unsigned timing : {2168u, 667u, 735u, 855u, 1710u, 3223u})
    Number(b, timing / 2, 2);
  b.push_back(8);  // bits used in the last byte
  Number(b, 1000, 2);
  Number(b, static_cast<std::uint32_t>(block.size()), 3);
  Append(b, block);
  return b;
}
inline Bytes PureData(
    const Bytes& block) {  // 0x14: two pulse lengths, bits, pause, length
  Bytes b{0x14};
  Number(b, 855, 2);
  Number(b, 1710, 2);
  b.push_back(8);
  Number(b, 0, 2);
  Number(b, static_cast<std::uint32_t>(block.size()), 3);
  Append(b, block);
  return b;
}
// 0x35 "Spectrum Screen": description's length, text, border, screen.
inline Bytes ScreenInfo(std::span<const std::uint8_t> screen,
                        std::string description = "") {
  Bytes body{static_cast<std::uint8_t>(description.size())};
  Append(body, description);
  body.push_back(1);  // border
  Append(body, screen);
  Bytes b{0x35};
  Append(b, std::string_view("Spectrum Screen "));
  Number(b, static_cast<std::uint32_t>(body.size()), 4);
  Append(b, body);
  return b;
}
inline Bytes Text(const std::string& text) {  // 0x30
  Bytes b{0x30, static_cast<std::uint8_t>(text.size())};
  Append(b, text);
  return b;
}
inline Bytes Jump(std::int16_t by) {  // 0x23, relative to itself
  Bytes b{0x23};
  Number(b, static_cast<std::uint16_t>(by), 2);
  return b;
}
inline Bytes LoopStart(unsigned times) {
  Bytes b{0x24};
  Number(b, times, 2);
  return b;
}
inline Bytes LoopEnd() { return {0x25}; }

// A 4-letter tag, a 4-byte size and a body: PZX's blocks and SZX's chunks.
inline Bytes Tagged(std::string_view tag, const Bytes& body) {
  Bytes b;
  Append(b, tag);
  Number(b, static_cast<std::uint32_t>(body.size()), 4);
  Append(b, body);
  return b;
}

// PZX: the PZXT header block, then DATA blocks of standard timing.
inline Bytes PzxData(const Bytes& block) {
  Bytes body;
  Number(body, static_cast<std::uint32_t>(block.size() * 8) | 0x80000000u, 4);
  Number(body, 945, 2);  // tail
  body.push_back(2);     // pulses of a 0 bit
  body.push_back(2);     // of a 1 bit
  for (const unsigned pulse : {855u, 855u, 1710u, 1710u}) Number(body, pulse, 2);
  Append(body, block);
  return Tagged("DATA", body);
}
inline Bytes Pzx(const std::vector<Bytes>& tapeBlocks) {
  Bytes pzx = Tagged("PZXT", Bytes{1, 0});
  Bytes pulses;
  Number(pulses, 0x8000 | 3223, 2);  // the pilot tone, repeated
  Number(pulses, 2168, 2);
  Append(pzx, Tagged("PULS", pulses));
  for (const auto& block : tapeBlocks) Append(pzx, PzxData(block));
  return pzx;
}

// ---- Snapshots ------------------------------------------------------------

constexpr std::size_t kBank = 16384;

// Memory of a machine: eight 16 KiB banks of random bytes, with the screen
// file's bytes placed where the machine shows them from. A plain screen
// goes at the bank's start (or 0x2000 for the Timex second screen); a
// Timex hi-colour or hi-res one is split between 0x0000 and 0x2000.
struct Memory {
  std::array<Bytes, 8> banks;
  explicit Memory(std::uint32_t seed) {
    for (auto& bank : banks) {
      bank.resize(kBank);
      for (auto& byte : bank)
        byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    }
  }
  void Show(unsigned bank, std::span<const std::uint8_t> screen, std::size_t at = 0) {
    std::copy(screen.begin(), screen.end(),
              banks[bank].begin() + static_cast<std::ptrdiff_t>(at));
  }
  void ShowTimex(unsigned bank,
                 std::span<const std::uint8_t> screen) {  // hi-colour, hi-res
    Show(bank, screen.first(6144));
    Show(bank, screen.subspan(6144, 6144), 0x2000);
  }
};

// SNA: 27 bytes of registers, then banks 5, 2 and (48K) 0 as 0x4000-0xFFFF.
// 128K: the bank paged at 0xC000 third, then the PC, port 0x7FFD, TR-DOS's
// flag and the other banks in order.
inline Bytes Sna48K(const Memory& memory) {
  Bytes sna(27, 0);
  sna[25] = 1;  // interrupt mode
  for (const unsigned bank : {5u, 2u, 0u}) Append(sna, memory.banks[bank]);
  return sna;
}
inline Bytes Sna128K(const Memory& memory, std::uint8_t port7ffd) {
  const unsigned paged = port7ffd & 7;
  Bytes sna(27, 0);
  for (const unsigned bank : {5u, 2u, paged}) Append(sna, memory.banks[bank]);
  Number(sna, 0x8000, 2);
  sna.push_back(port7ffd);
  sna.push_back(0);
  for (unsigned bank = 0; bank < 8; ++bank)
    if (bank != 5 && bank != 2 && bank != paged) Append(sna, memory.banks[bank]);
  return sna;
}

// Z80's run-length coding: runs of five or more equal bytes, and any run of
// ED, become ED ED count byte; a single ED is followed by a literal byte.
inline Bytes Pack(std::span<const std::uint8_t> bytes) {
  Bytes out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 255) ++run;
    if (run >= 5 || (bytes[i] == 0xED && run >= 2)) {
      Append(out, Bytes{0xED, 0xED, static_cast<std::uint8_t>(run), bytes[i]});
      i += run;
    } else if (bytes[i] == 0xED) {  // ED then something else: the next byte goes as it is
      out.push_back(0xED);
      if (i + 1 < bytes.size()) out.push_back(bytes[i + 1]);
      i += 2;
    } else {
      out.push_back(bytes[i++]);
    }
  }
  return out;
}

// Z80 version 1: the 30-byte header (PC at 6 not zero) and 48K, packed or not.
inline Bytes Z80Version1(const Memory& memory, bool packed) {
  Bytes z80(30, 0);
  Put(z80, 6, 0x8000, 2);
  z80[12] = packed ? 0x20 : 0;
  Bytes ram;
  for (const unsigned bank : {5u, 2u, 0u}) Append(ram, memory.banks[bank]);
  if (packed) {
    Append(z80, Pack(ram));
    Append(z80, Bytes{0x00, 0xED, 0xED, 0x00});
  } else {
    Append(z80, ram);
  }
  return z80;
}

// Z80 versions 2 and 3: the header with PC 0, the extra header (23 or 54
// bytes: PC, machine, port 0x7FFD, port 0xFF on Timex machines, ...), then
// pages: length (0xFFFF: not packed), page number, bytes. On 48K and Timex
// machines pages 4, 5 and 8 are 0x8000, 0xC000 and 0x4000; on 128K ones
// page n + 3 is bank n.
inline Bytes Z80Pages(const Memory& memory, int version, std::uint8_t hardware,
                      bool is128K, std::uint8_t port7ffd, std::uint8_t portFF,
                      bool packed) {
  Bytes z80(30, 0);
  const unsigned extra = version == 2 ? 23 : 54;
  Number(z80, extra, 2);
  Bytes more(extra, 0);
  Put(more, 0, 0x8000, 2);
  more[2] = hardware;
  more[3] = port7ffd;
  more[4] = portFF;
  Append(z80, more);
  const auto page = [&](unsigned number, const Bytes& bank) {
    const Bytes stored = packed ? Pack(bank) : bank;
    Number(z80, packed ? static_cast<std::uint32_t>(stored.size()) : 0xFFFF, 2);
    z80.push_back(static_cast<std::uint8_t>(number));
    Append(z80, stored);
  };
  if (is128K)
    for (unsigned bank = 0; bank < 8; ++bank) page(bank + 3, memory.banks[bank]);
  else
    for (const auto& [number, bank] : {std::pair{8u, 5u}, {4u, 2u}, {5u, 0u}})
      page(number, memory.banks[bank]);
  return z80;
}

inline Bytes Deflate(const Bytes& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) !=
      Z_OK)
    throw std::runtime_error("zlib failed");
  out.resize(size);
  return out;
}

// SZX: "ZXST", version 1.4, the machine (1: 48K, 2: 128K, 8: TC2048), then
// chunks: SPCR (border, port 0x7FFD, ...), RAMP for each bank (flags, bank,
// bytes, zlib-packed when flag 1 is set), and SCLD and PLTT when given.
struct SzxOptions {
  std::uint8_t machine = 1;
  std::uint8_t port7ffd = 0;
  bool packed = false;
  std::optional<std::uint8_t> portFF = {};  // SCLD
  std::optional<Bytes> palette = {};        // PLTT
  bool paletteOn = true;                    // PLTT's flags: the palette in use
  std::optional<Bytes> bank5Instead = {};   // a RAMP body's bytes of bank 5, as given
};
inline Bytes Szx(const Memory& memory, const SzxOptions& options) {
  Bytes szx;
  Append(szx, "ZXST");
  Append(szx, Bytes{1, 4, options.machine, 0});
  Append(szx, Tagged("SPCR", Bytes{0, options.port7ffd, 0, 0, 0, 0, 0, 0}));
  if (options.portFF) Append(szx, Tagged("SCLD", Bytes{0, *options.portFF}));
  if (options.palette) {
    Bytes body{static_cast<std::uint8_t>(options.paletteOn ? 1 : 0), 0};
    Append(body, *options.palette);
    Append(szx, Tagged("PLTT", body));
  }
  const bool is128K = options.machine == 2;
  for (const unsigned bank : is128K ? std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}
                                    : std::vector<unsigned>{5, 2, 0}) {
    Bytes body;
    Number(body, options.packed ? 1 : 0, 2);
    body.push_back(static_cast<std::uint8_t>(bank));
    if (bank == 5 && options.bank5Instead)
      Append(body, *options.bank5Instead);
    else
      Append(body, options.packed ? Deflate(memory.banks[bank]) : memory.banks[bank]);
    Append(szx, Tagged("RAMP", body));
  }
  return szx;
}

// ---- Disks ----------------------------------------------------------------

struct DiskFile {
  std::string name;
  char type;  // TR-DOS's letter: B (BASIC), C (code)
  unsigned start, length;
  Bytes data;
};

inline Bytes TrDosEntry(const DiskFile& file) {
  Bytes entry;
  std::string name = file.name;
  name.resize(8, ' ');
  Append(entry, name);
  entry.push_back(static_cast<std::uint8_t>(file.type));
  Number(entry, file.start, 2);
  Number(entry, file.length, 2);
  entry.push_back(static_cast<std::uint8_t>((file.data.size() + 255) / 256));
  return entry;
}

// TRD: 16 sectors of 256 bytes a track; the catalogue in track 0, the disk
// information in its sector 8 (TR-DOS's 0x10 at 0xE7); files from track 1,
// each entry ending in its first sector and track.
inline Bytes Trd(const std::vector<DiskFile>& files, unsigned tracks = 160) {
  Bytes trd(tracks * 16 * 256, 0);
  unsigned sector = 16;  // logical sector: track 1, sector 0
  for (std::size_t i = 0; i < files.size(); ++i) {
    Bytes entry = TrDosEntry(files[i]);
    entry.push_back(static_cast<std::uint8_t>(sector % 16));
    entry.push_back(static_cast<std::uint8_t>(sector / 16));
    std::copy(entry.begin(), entry.end(),
              trd.begin() + static_cast<std::ptrdiff_t>(16 * i));
    std::copy(files[i].data.begin(), files[i].data.end(),
              trd.begin() + static_cast<std::ptrdiff_t>(sector * 256));
    sector += static_cast<unsigned>((files[i].data.size() + 255) / 256);
  }
  const std::size_t info = 8 * 256;
  trd[info + 0xE1] = static_cast<std::uint8_t>(sector % 16);
  trd[info + 0xE2] = static_cast<std::uint8_t>(sector / 16);
  trd[info + 0xE3] = 0x16;  // 80 tracks, two sides
  trd[info + 0xE4] = static_cast<std::uint8_t>(files.size());
  Put(trd, info + 0xE5, tracks * 16 - sector, 2);
  trd[info + 0xE7] = 0x10;
  std::fill(trd.begin() + info + 0xEA, trd.begin() + info + 0xF3, ' ');
  return trd;
}

// SCL: "SINCLAIR", the count, each file's 14-byte entry, then each file's
// sectors in turn, then a 4-byte sum of everything before it.
inline Bytes Scl(const std::vector<DiskFile>& files) {
  Bytes scl;
  Append(scl, "SINCLAIR");
  scl.push_back(static_cast<std::uint8_t>(files.size()));
  for (const auto& file : files) Append(scl, TrDosEntry(file));
  for (const auto& file : files) {
    Bytes sectors = file.data;
    sectors.resize((sectors.size() + 255) / 256 * 256, 0);
    Append(scl, sectors);
  }
  std::uint32_t sum = 0;
  for (const auto byte : scl) sum += byte;
  Number(scl, sum, 4);
  return scl;
}

// A +3 disk in a DSK image: 40 tracks (unless told), one side, 9 sectors of 512 bytes
// with IDs 1 to 9 (stored in the image in the order given), one reserved
// track, 1 KiB blocks, a 2-block directory of 32-byte entries. Files are
// given whole (a +3DOS header and the bytes) and take blocks from 2 on. On
// two sides, the disk specification's sidedness says how the file system
// goes on from one track to the next: 1, alternate sides (cylinder 0 side
// 0, then side 1, then cylinder 1); 2, successive sides (side 0's tracks
// out, then side 1's back from cylinder 0).
struct Plus3Options {
  unsigned tracks = 40;          // a side
  unsigned sidedness = 0;        // 0: one side; 1 or 2: two
  bool extentsReversed = false;  // a file's directory entries, last extent first
  bool extended = false;
  std::vector<unsigned> sectorOrder{1, 2, 3, 4, 5, 6, 7, 8, 9};
  bool withSpecification = true;
  unsigned dropTrack = 1;
  std::vector<unsigned> dropSectors = {};  // on dropTrack, left out of the image
};
inline Bytes Plus3Dsk(const std::vector<std::pair<std::string, Bytes>>& files,
                      const Plus3Options& options = {}) {
  const auto kTracks = static_cast<std::uint8_t>(options.tracks);
  const unsigned sides = options.sidedness == 0 ? 1 : 2;
  constexpr unsigned kSectors = 9, kSectorBytes = 512, kBlock = 1024;
  // The disk as logical sectors: logical track t, sector s (0-based) at t*9+s.
  Bytes disk(std::size_t{kTracks} * sides * kSectors * kSectorBytes, 0xE5);
  if (options.withSpecification) {
    const Bytes spec{static_cast<std::uint8_t>(sides == 2 ? 3 : 0),
                     static_cast<std::uint8_t>(options.sidedness),
                     kTracks,
                     static_cast<std::uint8_t>(kSectors),
                     2,
                     1,
                     3,
                     2,
                     0x2A,
                     0x52};
    std::copy(spec.begin(), spec.end(), disk.begin());
  }
  // The logical track that a cylinder's side holds.
  const auto logical = [&](unsigned cylinder, unsigned side) {
    if (options.sidedness == 1) return cylinder * 2 + side;
    return side * options.tracks + cylinder;
  };
  const std::size_t dataArea = kSectors * kSectorBytes;  // after the reserved track
  // Each directory entry, an extent, holds 16 blocks (16 KiB) of a file and
  // the count of its 128-byte records in them.
  unsigned nextBlock = 2, entries = 0;
  for (const auto& [name, bytes] : files) {
    const unsigned blocks = static_cast<unsigned>((bytes.size() + kBlock - 1) / kBlock);
    const unsigned extents = (blocks + 15) / 16;
    for (unsigned i = 0; i < extents; ++i, ++entries) {
      const unsigned extent = options.extentsReversed ? extents - 1 - i : i;
      Bytes entry(32, 0);
      std::string padded = name;
      padded.resize(11, ' ');
      std::copy(padded.begin(), padded.end(), entry.begin() + 1);
      entry[12] = static_cast<std::uint8_t>(extent);
      const std::size_t records = (bytes.size() + 127) / 128 - extent * 128u;
      entry[15] = static_cast<std::uint8_t>(std::min<std::size_t>(records, 128));
      for (unsigned b = 0; b < 16 && extent * 16 + b < blocks; ++b)
        entry[16 + b] = static_cast<std::uint8_t>(nextBlock + extent * 16 + b);
      std::copy(entry.begin(), entry.end(),
                disk.begin() + static_cast<std::ptrdiff_t>(dataArea + 32 * entries));
    }
    std::copy(bytes.begin(), bytes.end(),
              disk.begin() + static_cast<std::ptrdiff_t>(dataArea + nextBlock * kBlock));
    nextBlock += blocks;
  }
  // The image: disk information, then each track's information and sectors.
  Bytes image;
  const std::size_t trackBytes = 256 + kSectors * kSectorBytes;
  if (options.extended) {
    Append(image, "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
    image.resize(0x30, 0);
    image.push_back(kTracks);
    image.push_back(static_cast<std::uint8_t>(sides));
    Number(image, 0, 2);
    image.resize(0x34, 0);
    for (unsigned t = 0; t < kTracks * sides; ++t)
      image.push_back(static_cast<std::uint8_t>(trackBytes / 256));
  } else {
    Append(image, "MV - CPCEMU Disk-File\r\nDisk-Info\r\n");
    image.resize(0x30, 0);
    image.push_back(kTracks);
    image.push_back(static_cast<std::uint8_t>(sides));
    Number(image, static_cast<std::uint32_t>(trackBytes), 2);
  }
  image.resize(256, 0);
  // The image holds each cylinder's sides in turn.
  for (unsigned c = 0; c < kTracks; ++c)
    for (unsigned side = 0; side < sides; ++side) {
      const unsigned t = logical(c, side);
      std::vector<unsigned> ids = options.sectorOrder;
      if (t == options.dropTrack)
        for (const unsigned gone : options.dropSectors) std::erase(ids, gone);
      Bytes track;
      Append(track, "Track-Info\r\n");
      track.resize(0x10, 0);
      Append(track, Bytes{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(side),
                          0, 0, 2, static_cast<std::uint8_t>(ids.size()), 0x4E, 0xE5});
      for (const unsigned id : ids) {
        Append(track, Bytes{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(side),
                            static_cast<std::uint8_t>(id), 2, 0, 0});
        Number(track, options.extended ? kSectorBytes : 0, 2);
      }
      track.resize(256, 0);
      for (const unsigned id : ids) {
        const auto at = disk.begin() + static_cast<std::ptrdiff_t>(
                                           (t * kSectors + id - 1) * kSectorBytes);
        track.insert(track.end(), at, at + kSectorBytes);
      }
      track.resize(trackBytes, 0);
      Append(image, track);
    }
  return image;
}

}  // namespace made
