// TZX's blocks that carry their own pulse shapes: CSW recordings (0x18),
// each pulse a count of samples, run-length coded and perhaps packed by
// zlib; and generalized data (0x19), whose pilot and data are symbols, each
// a short sequence of pulses defined in the block's own tables.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "bytes.h"
#include "tape_player.h"

namespace tape_loader {
namespace {

using containers::TBytes;
using TData = std::span<const std::uint8_t>;

// Unpacks what zlib packed, up to Most bytes; as much as there is of a
// damaged stream.
std::vector<std::uint8_t> InflateUpTo(TData Packed, std::size_t Most) {
  std::vector<std::uint8_t> out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = const_cast<Bytef*>(Packed.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(Packed.size(), 1u << 30));
  std::array<std::uint8_t, 1 << 16> chunk{};
  int result = Z_OK;
  while (result == Z_OK && out.size() < Most) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk.begin(), chunk.end() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (out.size() > Most) out.resize(Most);
  return out;
}

std::uint32_t Word(TData Bytes, std::size_t At) { return *TBytes(Bytes).Word(At); }

// The number of bits that tell one of Count symbols apart.
std::uint32_t BitsFor(std::uint32_t Count) {
  std::uint32_t bits = 0;
  while ((1u << bits) < Count) ++bits;
  return bits;
}

}  // namespace

// Body: the block's length, the pause after it, the sample rate (3 bytes),
// the compression (1 run lengths, 2 run lengths packed by zlib), the pulse
// count, then the data.
void TTapePlayer::PartsOfCsw(TData Body) {
  const TBytes body(Body);
  const auto pause = body.Word(4), rate = body.Number(6, 3), packing = body.Byte(9);
  if (!pause || !rate || !packing || *rate == 0 || Body.size() < 14) return;
  TData runs = Body.subspan(14);
  if (*packing == 2) {
    unpacked_ = InflateUpTo(runs, containers::kLargestContainer);
    runs = unpacked_;
  } else if (*packing != 1) {
    return;
  }
  Add(parts::TCsw{runs, *rate});
  AddPause(*pause);
}

// A pulse is a byte's count of samples; a 0 byte is followed by a 4-byte
// count.
bool TTapePlayer::NextCswPulse(const parts::TCsw& Csw, std::uint32_t& Length) {
  const TBytes runs(Csw.Runs);
  auto samples = runs.Byte(pzxAt_);
  if (!samples) return false;
  pzxAt_ += 1;
  if (*samples == 0) {
    samples = runs.Number(pzxAt_, 4);
    if (!samples) return false;
    pzxAt_ += 4;
  }
  const std::uint64_t length =
      std::uint64_t{*samples} * kTStatesPerMs * 1000 / Csw.SampleRate;
  Length = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
  return true;
}

// Body: the block's length, the pause, then the pilot's symbol count, most
// pulses a symbol and table size (0 for 256), the same for the data; the
// pilot's symbol table and its runs (symbol, repeats); the data's symbol
// table and its stream of symbols, each in as few bits as tell them apart.
// A symbol is a flags byte (how its first pulse starts) and its pulses.
void TTapePlayer::PartsOfSymbols(TData Body) {
  const TBytes body(Body);
  const auto pause = body.Word(4), pilotCount = body.Number(6, 4),
             pilotPulses = body.Byte(10), pilotSize = body.Byte(11),
             dataCount = body.Number(12, 4), dataPulses = body.Byte(16),
             dataSize = body.Byte(17);
  if (!pause || !pilotCount || !pilotPulses || !pilotSize || !dataCount || !dataPulses ||
      !dataSize)
    return;
  symbols_ = {};
  std::size_t at = 18;
  if (*pilotCount > 0) {
    const std::size_t symbols = (*pilotSize ? *pilotSize : 256) * (1 + 2u * *pilotPulses);
    const auto table = body.Slice(at, symbols);
    const auto runs = body.Slice(at + symbols, std::size_t{*pilotCount} * 3);
    if (!table || !runs) return;
    symbols_.PilotSymbols = *table;
    symbols_.Runs = *runs;
    symbols_.PilotPulses = *pilotPulses;
    symbols_.RunCount = *pilotCount;
    at += symbols + runs->size();
  }
  if (*dataCount > 0) {
    const std::uint32_t size = *dataSize ? *dataSize : 256;
    const std::size_t symbols = size * (1 + 2u * *dataPulses);
    symbols_.Bits = BitsFor(size);
    const auto table = body.Slice(at, symbols);
    const auto stream =
        body.Slice(at + symbols, (std::uint64_t{*dataCount} * symbols_.Bits + 7) / 8);
    if (!table || !stream) return;
    symbols_.DataSymbols = *table;
    symbols_.Stream = *stream;
    symbols_.DataPulses = *dataPulses;
    symbols_.DataCount = *dataCount;
  }
  Add(parts::TSymbols{});
  AddPause(*pause);
}

bool TTapePlayer::NextSymbolPulse(std::uint32_t& Length, bool& Toggles) {
  TSymbols& s = symbols_;
  for (;;) {
    std::uint32_t symbol = 0;
    if (!s.InData) {
      if (s.At >= s.RunCount) {
        s.InData = true;
        s.At = s.Repeat = s.Pulse = 0;
        continue;
      }
      symbol = s.Runs[s.At * 3u];
      if (s.Repeat >= Word(s.Runs, s.At * 3u + 1)) {
        ++s.At;
        s.Repeat = s.Pulse = 0;
        continue;
      }
    } else {
      if (s.At >= s.DataCount) return false;
      for (std::uint32_t bit = 0; bit < s.Bits; ++bit) {
        const std::uint64_t at = std::uint64_t{s.At} * s.Bits + bit;
        symbol = symbol << 1 | (s.Stream[at / 8] >> (7 - at % 8) & 1);
      }
    }
    const TData table = s.InData ? s.DataSymbols : s.PilotSymbols;
    const std::uint32_t pulses = s.InData ? s.DataPulses : s.PilotPulses;
    const std::size_t size = 1 + 2u * pulses;
    const auto definition = TBytes(table).Slice(std::size_t{symbol} * size, size);
    const bool ended =
        !definition || s.Pulse >= pulses || Word(*definition, 1 + 2u * s.Pulse) == 0;
    if (ended) {
      if (s.InData && s.Pulse == 0 && s.Bits == 0)
        s.At = s.DataCount;  // one symbol alone, and it has no pulses: no data plays
      else if (s.InData)
        ++s.At;
      else if (s.Pulse == 0)  // no pulses: repeating it takes no time, so the run ends
        s.Repeat = std::numeric_limits<std::uint32_t>::max();
      else
        ++s.Repeat;
      s.Pulse = 0;
      continue;
    }
    Length = Word(*definition, 1 + 2u * s.Pulse);
    Toggles = true;
    if (s.Pulse++ == 0) {
      // The first pulse: an edge (0), none (1), or a level (2 low, 3 high).
      const unsigned start = (*definition)[0] & 3;
      Toggles = start == 0;
      if (start >= 2) level_ = start == 3;
    }
    return true;
  }
}

}  // namespace tape_loader
