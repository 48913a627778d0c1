#include "deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace thumbnail {
namespace {

constexpr std::size_t kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
constexpr std::size_t kEndOfBlock = 256;
constexpr int kLongestCode = 15, kLongestLengthCode = 7;
constexpr std::size_t kShortestRun = 3, kLongestRun = 258;
// A block's symbols before its codes are made and it is written: enough for
// the codes to fit the data, few enough for them to follow it as it changes.
constexpr std::size_t kBlockSymbols = 16384;

// The runs that are looked for: of the byte before (a run of one byte, as
// rows that repeat the row above leave after filtering) and of the pixel
// before (three bytes back, a pixel repeated along a row).
constexpr std::size_t kByteBack = 1, kPixelBack = 3;

// A run's length (3 to 258) as deflate codes it: the symbol, its extra bits
// and their count.
struct TLengthCode {
  std::uint16_t Symbol;
  std::uint8_t ExtraBits;
  std::uint8_t Extra;
};

constexpr std::array<TLengthCode, kLongestRun + 1> LengthCodes() {
  constexpr std::array<std::size_t, 29> kBase = {
      3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr std::array<int, 29> kExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::array<TLengthCode, kLongestRun + 1> codes{};
  for (std::size_t code = 0; code < 29; ++code) {
    // 258 has a code of its own, 285, and 284's range stops before it.
    const std::size_t last = code == 28 ? kLongestRun : kBase[code + 1] - 1;
    for (std::size_t length = kBase[code]; length <= last; ++length)
      codes[length] = {static_cast<std::uint16_t>(257 + code),
                       static_cast<std::uint8_t>(kExtraBits[code]),
                       static_cast<std::uint8_t>(length - kBase[code])};
  }
  return codes;
}
constexpr auto kLengthCodesOf = LengthCodes();

// A distance's code: distances 1 to 4 are codes 0 to 3, without extra bits.
constexpr std::size_t DistanceCode(std::size_t Back) { return Back - 1; }

// The order in which the code lengths' own code lengths are sent.
constexpr std::array<std::size_t, kLengthCodes> kLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Bits written from the lowest up, as deflate packs them, into room made
// for them beforehand, so that each write needs no check.
class TBitWriter {
 public:
  explicit TBitWriter(std::vector<std::uint8_t>& Out) : Out_(Out), Written_(Out.size()) {}
  // Room for Count bits more.
  void Reserve(std::uint64_t Count) {
    Out_.resize(Written_ + static_cast<std::size_t>(
                               (static_cast<std::uint64_t>(Filled_) + Count + 7) / 8));
    Next_ = Out_.data() + Written_;
  }
  // Count bits (at most 32) of Bits.
  void Put(std::uint32_t Bits, int Count) {
    Pending_ |= std::uint64_t{Bits} << Filled_;
    Filled_ += Count;
    if (Filled_ >= 32) {
      for (int i = 0; i < 4; ++i) Next_[i] = static_cast<std::uint8_t>(Pending_ >> 8 * i);
      Next_ += 4;
      Written_ += 4;
      Pending_ >>= 32;
      Filled_ -= 32;
    }
  }
  // The last bits, with zeros to the byte's end; the room left is given back.
  void Finish() {
    for (; Filled_ > 0; Filled_ -= std::min(Filled_, 8), Pending_ >>= 8, ++Written_)
      *Next_++ = static_cast<std::uint8_t>(Pending_);
    Out_.resize(Written_);
  }

 private:
  std::vector<std::uint8_t>& Out_;
  std::size_t Written_;
  std::uint8_t* Next_ = nullptr;
  std::uint64_t Pending_ = 0;
  int Filled_ = 0;
};

// A canonical Huffman code from its lengths, each code's bits reversed, to
// be written lowest first.
struct TCode {
  std::vector<std::uint16_t> Bits;
  std::vector<std::uint8_t> Lengths;
};

TCode CodeOf(std::vector<std::uint8_t> Lengths) {
  std::array<std::uint16_t, kLongestCode + 2> count{}, next{};
  for (const auto length : Lengths) ++count[length];
  count[0] = 0;
  for (std::size_t length = 1; length <= kLongestCode; ++length)
    next[length + 1] = static_cast<std::uint16_t>((next[length] + count[length]) << 1);
  TCode code{std::vector<std::uint16_t>(Lengths.size()), std::move(Lengths)};
  for (std::size_t symbol = 0; symbol < code.Lengths.size(); ++symbol) {
    const unsigned length = code.Lengths[symbol];
    if (length == 0) continue;
    const unsigned bits = next[length]++;
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i) reversed |= (bits >> i & 1) << (length - 1 - i);
    code.Bits[symbol] = static_cast<std::uint16_t>(reversed);
  }
  return code;
}

// The code lengths of a Huffman tree over Frequencies (at least two of them
// non-zero), by the two-queue method: leaves in order of weight, and the
// joined nodes, which come out in order of weight too.
std::vector<std::uint8_t> TreeDepths(std::span<const std::uint32_t> Frequencies) {
  // Each leaf as its frequency above its symbol, so that one sort orders
  // them by frequency, then symbol.
  std::vector<std::uint64_t> keys;
  for (std::size_t symbol = 0; symbol < Frequencies.size(); ++symbol)
    if (Frequencies[symbol] > 0)
      keys.push_back(std::uint64_t{Frequencies[symbol]} << 16 | symbol);
  std::sort(keys.begin(), keys.end());
  std::vector<std::size_t> leaves;
  for (const std::uint64_t key : keys) leaves.push_back(key & 0xFFFF);
  const std::size_t n = leaves.size();
  // Nodes 0 to n - 1 are the leaves in that order, n on the joined ones.
  std::vector<std::uint64_t> weight(2 * n - 1);
  std::vector<std::size_t> parent(2 * n - 1);
  for (std::size_t i = 0; i < n; ++i) weight[i] = Frequencies[leaves[i]];
  std::size_t nextLeaf = 0, nextJoined = n;
  const auto lightest = [&](std::size_t joinedEnd) {
    if (nextLeaf < n &&
        (nextJoined >= joinedEnd || weight[nextLeaf] <= weight[nextJoined]))
      return nextLeaf++;
    return nextJoined++;
  };
  for (std::size_t joined = n; joined < 2 * n - 1; ++joined) {
    const std::size_t a = lightest(joined), b = lightest(joined);
    weight[joined] = weight[a] + weight[b];
    parent[a] = parent[b] = joined;
  }
  std::vector<int> depth(2 * n - 1, 0);
  for (std::size_t node = 2 * n - 1; node-- > 0;)
    if (node != 2 * n - 2) depth[node] = depth[parent[node]] + 1;
  std::vector<std::uint8_t> lengths(Frequencies.size(), 0);
  for (std::size_t i = 0; i < n; ++i)
    lengths[leaves[i]] = static_cast<std::uint8_t>(std::min(depth[i], 255));
  return lengths;
}

// A block's symbols: a byte (0 to 255), or a run, whose length less three
// is in the low byte, with kPixelRun set when it repeats the pixel before.
constexpr std::uint16_t kRun = 0x8000, kPixelRun = 0x100;

class TBlockWriter {
 public:
  explicit TBlockWriter(TBitWriter& Bits) : Bits_(Bits) {}

  void Literal(std::uint8_t Byte) {
    Symbols_[Count_++] = Byte;
    ++Literals_[Byte];
    if (Count_ == kBlockSymbols) Write(false);
  }
  void Run(std::size_t Length, std::size_t Back) {
    Symbols_[Count_++] = static_cast<std::uint16_t>(
        kRun | (Back == kPixelBack ? kPixelRun : 0) | (Length - kShortestRun));
    ++Literals_[kLengthCodesOf[Length].Symbol];
    ++Distances_[DistanceCode(Back)];
    if (Count_ == kBlockSymbols) Write(false);
  }
  // The block so far, as the last when Last.
  void Write(bool Last);

 private:
  void WriteHeader(const TCode& Literals, const TCode& Distances);
  void WriteSymbols(const TCode& Literals, const TCode& Distances);

  std::uint64_t SymbolBits(const TCode& Literals, const TCode& Distances) const;

  TBitWriter& Bits_;
  std::array<std::uint16_t, kBlockSymbols> Symbols_;
  std::size_t Count_ = 0;
  std::array<std::uint32_t, kLiteralCodes> Literals_{};
  std::array<std::uint32_t, kDistanceCodes> Distances_{};
};

// How many of Lengths are sent: up to the last non-zero, at least Least.
std::size_t SentCount(std::span<const std::uint8_t> Lengths, std::size_t Least) {
  std::size_t count = Lengths.size();
  while (count > Least && Lengths[count - 1] == 0) --count;
  return count;
}

// The code lengths of both codes as one sequence, with runs coded by 16
// (the last length again, 3 to 6 times), 17 (3 to 10 zeros) and 18 (11 to
// 138 zeros).
struct TLengthSymbol {
  std::size_t Symbol;
  std::uint32_t Extra;  // the value of its extra bits
};

std::vector<TLengthSymbol> LengthSymbols(const std::vector<std::uint8_t>& Lengths) {
  std::vector<TLengthSymbol> symbols;
  const auto repeat = [&](std::size_t symbol, std::size_t& run, std::size_t least,
                          std::size_t most) {
    for (; run >= least; run -= std::min(run, most))
      symbols.push_back(
          {symbol, static_cast<std::uint32_t>(std::min(run, most) - least)});
  };
  for (std::size_t i = 0; i < Lengths.size();) {
    const std::size_t length = Lengths[i];
    std::size_t run = 1;
    while (i + run < Lengths.size() && Lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      repeat(18, run, 11, 138);
      repeat(17, run, 3, 10);
    } else {
      symbols.push_back({length, 0});
      --run;
      repeat(16, run, 3, 6);
    }
    for (; run > 0; --run) symbols.push_back({length, 0});
  }
  return symbols;
}

void TBlockWriter::WriteHeader(const TCode& Literals, const TCode& Distances) {
  const std::size_t literals = SentCount(Literals.Lengths, 257),
                    distances = SentCount(Distances.Lengths, 1);
  std::vector<std::uint8_t> all(Literals.Lengths.begin(),
                                Literals.Lengths.begin() + static_cast<long>(literals));
  all.insert(all.end(), Distances.Lengths.begin(),
             Distances.Lengths.begin() + static_cast<long>(distances));
  const auto symbols = LengthSymbols(all);
  std::array<std::uint32_t, kLengthCodes> frequencies{};
  for (const auto& symbol : symbols) ++frequencies[symbol.Symbol];
  const TCode lengthCode = CodeOf(CodeLengths(frequencies, kLongestLengthCode));
  std::array<std::uint8_t, kLengthCodes> ordered{};
  for (std::size_t i = 0; i < kLengthCodes; ++i)
    ordered[i] = lengthCode.Lengths[kLengthOrder[i]];
  const std::size_t sent = SentCount(ordered, 4);
  Bits_.Put(static_cast<std::uint32_t>(literals - 257), 5);
  Bits_.Put(static_cast<std::uint32_t>(distances - 1), 5);
  Bits_.Put(static_cast<std::uint32_t>(sent - 4), 4);
  for (std::size_t i = 0; i < sent; ++i) Bits_.Put(ordered[i], 3);
  constexpr std::array<std::uint8_t, kLengthCodes> kExtraBits = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
  for (const auto& [symbol, extra] : symbols) {
    Bits_.Put(lengthCode.Bits[symbol], lengthCode.Lengths[symbol]);
    if (kExtraBits[symbol] > 0) Bits_.Put(extra, kExtraBits[symbol]);
  }
}

void TBlockWriter::WriteSymbols(const TCode& Literals, const TCode& Distances) {
  for (const std::uint16_t symbol : std::span(Symbols_).first(Count_)) {
    if (!(symbol & kRun)) {
      Bits_.Put(Literals.Bits[symbol], Literals.Lengths[symbol]);
      continue;
    }
    const TLengthCode& length = kLengthCodesOf[(symbol & 0xFF) + kShortestRun];
    Bits_.Put(Literals.Bits[length.Symbol], Literals.Lengths[length.Symbol]);
    if (length.ExtraBits > 0) Bits_.Put(length.Extra, length.ExtraBits);
    const std::size_t distance =
        DistanceCode(symbol & kPixelRun ? kPixelBack : kByteBack);
    Bits_.Put(Distances.Bits[distance], Distances.Lengths[distance]);
  }
  Bits_.Put(Literals.Bits[kEndOfBlock], Literals.Lengths[kEndOfBlock]);
}

// The bits that the block's symbols take in these codes, the end's too.
std::uint64_t TBlockWriter::SymbolBits(const TCode& Literals,
                                       const TCode& Distances) const {
  std::uint64_t bits = 0;
  for (std::size_t symbol = 0; symbol < kLiteralCodes; ++symbol)
    bits += std::uint64_t{Literals_[symbol]} * Literals.Lengths[symbol];
  for (std::size_t length = kShortestRun; length <= kLongestRun; ++length)
    if (kLengthCodesOf[length].Extra == 0)  // each code's first length
      bits += std::uint64_t{Literals_[kLengthCodesOf[length].Symbol]} *
              kLengthCodesOf[length].ExtraBits;
  for (std::size_t symbol = 0; symbol < kDistanceCodes; ++symbol)
    bits += std::uint64_t{Distances_[symbol]} * Distances.Lengths[symbol];
  return bits;
}

void TBlockWriter::Write(bool Last) {
  ++Literals_[kEndOfBlock];
  const TCode literals = CodeOf(CodeLengths(Literals_, kLongestCode));
  const TCode distances = CodeOf(CodeLengths(Distances_, kLongestCode));
  // The header takes at most 3 + 14 + 19 * 3 bits, and 7 + 7 for each of
  // its 316 lengths.
  constexpr std::uint64_t kLongestHeader = 3 + 14 + 19 * 3 + 316 * 14;
  Bits_.Reserve(kLongestHeader + SymbolBits(literals, distances));
  Bits_.Put(Last ? 1 : 0, 1);
  Bits_.Put(2, 2);  // codes of its own
  WriteHeader(literals, distances);
  WriteSymbols(literals, distances);
  Count_ = 0;
  Literals_.fill(0);
  Distances_.fill(0);
}

// How long the run from From on is that repeats the bytes Back before it,
// up to Most bytes.
std::size_t RunAt(const std::uint8_t* From, std::size_t Back, std::size_t Most) {
  const std::uint8_t* before = From - Back;
  std::size_t length = 0;
  while (length < Most && From[length] == before[length]) ++length;
  return length;
}

// Greedy: at each byte the longer run of the two kinds, else the byte.
void Compress(std::span<const std::uint8_t> Data, TBitWriter& Bits) {
  TBlockWriter block(Bits);
  const std::uint8_t* data = Data.data();
  for (std::size_t at = 0; at < Data.size();) {
    const std::size_t most = std::min(kLongestRun, Data.size() - at);
    // Most bytes start no run: one comparison each tells.
    std::size_t longest = 0, back = kByteBack;
    if (at >= kByteBack && data[at] == data[at - kByteBack])
      longest = RunAt(data + at, kByteBack, most);
    if (longest < most && at >= kPixelBack && data[at] == data[at - kPixelBack]) {
      const std::size_t pixels = RunAt(data + at, kPixelBack, most);
      if (pixels > longest) {
        longest = pixels;
        back = kPixelBack;
      }
    }
    if (longest >= kShortestRun) {
      block.Run(longest, back);
      at += longest;
    } else {
      block.Literal(data[at++]);
    }
  }
  block.Write(true);
}

}  // namespace

std::vector<std::uint8_t> CodeLengths(std::span<const std::uint32_t> Frequencies,
                                      int Limit) {
  std::vector<std::uint32_t> frequencies(Frequencies.begin(), Frequencies.end());
  // A lone symbol, or none, gets a partner, so that the code is complete.
  auto present = std::count_if(frequencies.begin(), frequencies.end(),
                               [](std::uint32_t frequency) { return frequency > 0; });
  for (std::size_t symbol = 0; present < 2 && symbol < frequencies.size(); ++symbol)
    if (frequencies[symbol] == 0) {
      frequencies[symbol] = 1;
      ++present;
    }
  // Too deep a tree is made again from flatter frequencies, halved (none
  // to nothing) until it fits: equal frequencies make a tree of 9 levels
  // for deflate's largest alphabet, well within its 15 bits.
  for (;;) {
    auto lengths = TreeDepths(frequencies);
    if (*std::max_element(lengths.begin(), lengths.end()) <= Limit) return lengths;
    for (auto& frequency : frequencies)
      if (frequency > 0) frequency = (frequency + 1) / 2;
  }
}

void PutBigEndian(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    Out.push_back(static_cast<std::uint8_t>(Value >> shift));
}

std::vector<std::uint8_t> ZlibStream(std::span<const std::uint8_t> Data) {
  // A 32 KiB window (the most, and far more than three bytes back), the
  // fastest level, and a check of 31 on the two bytes.
  std::vector<std::uint8_t> out = {0x78, 0x01};
  out.reserve(Data.size() + 64);
  TBitWriter bits(out);
  Compress(Data, bits);
  bits.Finish();
  PutBigEndian(out, static_cast<std::uint32_t>(
                        adler32_z(adler32_z(0, nullptr, 0), Data.data(), Data.size())));
  return out;
}

}  // namespace thumbnail
