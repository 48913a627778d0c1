// The pulses of each kind of block, made one at a time. A pulse starts with
// an edge: the level turns over, then holds for the pulse's length. Pauses
// and direct recordings set the level themselves. A pulse lasts until the
// next edge, so a loader measures the last pulse before a pause, or before
// the tape stops, only by an edge after it: as a tape deck plays a TZX
// pause, its first millisecond is at the other level, then the level falls
// low. PZX gives every level itself.
#include "tape_player.h"

#include <algorithm>
#include <bit>

#include "bytes.h"
#include "rom_timings.h"
#include "tape_loader_limits.h"

namespace tape_loader {
namespace {

using containers::TBytes;
using TData = std::span<const std::uint8_t>;

// The ROM's own timings, as the little-endian words a block's parts hold.
using rom_timings::kDataPilotPulses, rom_timings::kHeaderPilotPulses,
    rom_timings::kPilotPulse;
constexpr std::uint8_t Low(std::uint32_t Word) { return static_cast<std::uint8_t>(Word); }
constexpr std::uint8_t High(std::uint32_t Word) {
  return static_cast<std::uint8_t>(Word >> 8);
}
constexpr std::uint8_t kSyncPulses[] = {
    Low(rom_timings::kFirstSyncPulse), High(rom_timings::kFirstSyncPulse),
    Low(rom_timings::kSecondSyncPulse), High(rom_timings::kSecondSyncPulse)};
constexpr std::uint8_t kZeroPulse[] = {Low(rom_timings::kZeroPulse),
                                       High(rom_timings::kZeroPulse)};
constexpr std::uint8_t kOnePulse[] = {Low(rom_timings::kOnePulse),
                                      High(rom_timings::kOnePulse)};
constexpr std::uint32_t kTapPauseMs = 1000;
// How long a pause holds the level that ends the pulse before it.
constexpr std::uint32_t kPauseEdgeLength = kTStatesPerMs;

using limits::kMostBlocks, limits::kMostBlocksWithoutTime, limits::kMostEmptyBlocks;

constexpr std::uint32_t Tag(const char (&Name)[5]) {
  return std::uint32_t(std::uint8_t(Name[0])) |
         std::uint32_t(std::uint8_t(Name[1])) << 8 |
         std::uint32_t(std::uint8_t(Name[2])) << 16 |
         std::uint32_t(std::uint8_t(Name[3])) << 24;
}

std::uint32_t Word(TData Bytes, std::size_t At) { return *TBytes(Bytes).Word(At); }

// The bits that Bytes of data hold when UsedInLast bits of the last byte
// are used (0 standing for all 8).
std::uint32_t BitsOf(std::size_t Bytes, std::uint32_t UsedInLast) {
  if (Bytes == 0) return 0;
  UsedInLast = UsedInLast == 0 ? 8 : std::min<std::uint32_t>(UsedInLast, 8);
  return static_cast<std::uint32_t>((Bytes - 1) * 8 + UsedInLast);
}

bool BitAt(TData Data, std::uint64_t Index) {
  return Data[Index / 8] >> (7 - Index % 8) & 1;
}

// How long the ROM's data pulses of Data last: two pulses a bit.
TTime RomDataLength(TData Data) {
  TTime length = 0;
  for (const std::uint8_t byte : Data) {
    const auto ones = static_cast<TTime>(std::popcount(byte));
    length += 2 * (ones * rom_timings::kOnePulse + (8 - ones) * rom_timings::kZeroPulse);
  }
  return length;
}

TPart Tone(std::uint32_t Length, std::uint32_t Count) {
  return parts::TTone{Length, Count};
}

TPart Pulses(TData Lengths) { return parts::TPulses{Lengths}; }

// Data sent as the ROM sends it: two pulses of Zero's or One's length a bit.
TPart TwoPulseBits(TData Data, std::uint32_t UsedInLast, TData Zero, TData One) {
  return parts::TBits{.Data = Data,
                      .Count = BitsOf(Data.size(), UsedInLast),
                      .Zero = Zero,
                      .One = One,
                      .Repeats = 2};
}

}  // namespace

std::optional<TTapePlayer> TTapePlayer::Of(containers::TFormat Format, TData File,
                                           std::string& Why) {
  auto tape = containers::TapeEntries(Format, File);
  if (!tape.Why.empty()) {
    Why = tape.Why;
    return std::nullopt;
  }
  if (tape.Entries.size() > kMostBlocks) {
    Why = "more blocks than any tape has (" + std::to_string(tape.Entries.size()) + ")";
    return std::nullopt;
  }
  return TTapePlayer(std::move(tape.Entries), Format == containers::TFormat::Pzx);
}

void TTapePlayer::AddPause(std::uint32_t PauseMs) {
  if (PauseMs == 0) return;
  Add(parts::TPause{PauseMs * static_cast<std::uint32_t>(kTStatesPerMs), false});
}

void TTapePlayer::AddStandardBlock(TData Data, std::uint32_t PauseMs) {
  Add(Tone(kPilotPulse,
           !Data.empty() && Data[0] < 0x80 ? kHeaderPilotPulses : kDataPilotPulses));
  Add(Pulses(kSyncPulses));
  Add(TwoPulseBits(Data, 8, kZeroPulse, kOnePulse));
  AddPause(PauseMs);
}

// The parts of TZX block Id, or false when the block stops the tape.
bool TTapePlayer::PartsOfTzx(std::uint32_t Id, TData Body) {
  const TBytes body(Body);
  switch (Id) {
    case 0x10:
      AddStandardBlock(Body.subspan(4), Word(Body, 0));
      return true;
    case 0x11:  // turbo: pilot, syncs, bit pulses, pilot count, used bits, pause
      Add(Tone(Word(Body, 0), Word(Body, 10)));
      Add(Pulses(Body.subspan(2, 4)));
      Add(TwoPulseBits(Body.subspan(18), *body.Byte(12), Body.subspan(6, 2),
                       Body.subspan(8, 2)));
      AddPause(Word(Body, 13));
      return true;
    case 0x12:
      Add(Tone(Word(Body, 0), Word(Body, 2)));
      return true;
    case 0x13:
      Add(Pulses(Body.subspan(1)));
      return true;
    case 0x14:  // pure data: bit pulses, used bits, pause
      Add(TwoPulseBits(Body.subspan(10), *body.Byte(4), Body.subspan(0, 2),
                       Body.subspan(2, 2)));
      AddPause(Word(Body, 5));
      return true;
    case 0x15:  // direct recording: T-states a sample, pause, used bits
      Add(parts::TSamples{.Data = Body.subspan(8),
                          .Count = BitsOf(Body.size() - 8, *body.Byte(4)),
                          .SampleLength = Word(Body, 0)});
      AddPause(Word(Body, 2));
      return true;
    case 0x20:  // a pause of 0 is "stop the tape"
      if (Word(Body, 0) == 0) return false;
      AddPause(Word(Body, 0));
      return true;
    case 0x23:
      next_ = block_ + static_cast<std::size_t>(static_cast<std::int16_t>(Word(Body, 0)));
      return true;
    case 0x24:
      loopStart_ = block_ + 1;
      loopsLeft_ = Word(Body, 0);
      return true;
    case 0x25:
      if (loopsLeft_ > 1) {
        --loopsLeft_;
        next_ = loopStart_;
      }
      return true;
    case 0x26:
      calls_ = Body.subspan(2);
      if (calls_.empty()) return true;
      calling_ = true;
      callFrom_ = block_;
      callAt_ = 0;
      next_ =
          block_ + static_cast<std::size_t>(static_cast<std::int16_t>(Word(calls_, 0)));
      return true;
    case 0x27:
      if (!calling_) return true;
      if (++callAt_ * 2 < calls_.size()) {
        next_ = callFrom_ + static_cast<std::size_t>(
                                static_cast<std::int16_t>(Word(calls_, callAt_ * 2)));
      } else {
        calling_ = false;
        next_ = callFrom_ + 1;
      }
      return true;
    case 0x2A:  // stop the tape if in 48K mode
      return false;
    case 0x2B:
      if (Body.size() < 5) return true;
      Add(parts::TLevel{Body[4] != 0});
      return true;
    case 0x18:
      PartsOfCsw(Body);
      return true;
    case 0x19:
      PartsOfSymbols(Body);
      return true;
    default:  // information
      return true;
  }
}

// The parts of PZX block Tag, or false when the block stops the tape.
bool TTapePlayer::PartsOfPzx(std::uint32_t Kind, TData Body) {
  const TBytes body(Body);
  if (Kind == Tag("PULS")) {
    Add(parts::TLevel{true});  // the first pulse is low: one edge from high
    Add(parts::TPzxPulses{Body});
  } else if (Kind == Tag("DATA")) {
    // Bit count (top bit: the first pulse's level), tail pulse, the two
    // sequences' lengths, their pulses, then the bits.
    const auto count = body.Number(0, 4), tail = body.Word(4);
    const auto zero = body.Byte(6), one = body.Byte(7);
    if (!count || !tail || !zero || !one) return true;
    const auto zeroPulses = body.Slice(8, 2u * *zero);
    const auto onePulses = body.Slice(8 + 2u * *zero, 2u * *one);
    const std::size_t at = 8 + 2u * (*zero + *one);
    const std::uint32_t bits = *count & 0x7FFFFFFF;
    const auto data = body.Slice(at, (std::size_t{bits} + 7) / 8);
    if (!zeroPulses || !onePulses || !data) return true;
    Add(parts::TLevel{!(*count >> 31)});
    Add(parts::TBits{.Data = *data,
                     .Count = bits,
                     .Zero = *zeroPulses,
                     .One = *onePulses,
                     .Repeats = 1,
                     .Tail = *tail});
  } else if (Kind == Tag("PAUS")) {
    const auto pause = body.Number(0, 4);
    if (!pause) return true;
    Add(parts::TPause{*pause & 0x7FFFFFFF, static_cast<bool>(*pause >> 31)});
  } else if (Kind == Tag("STOP")) {
    return false;
  }
  return true;
}

bool TTapePlayer::IsRomBlock(std::size_t Index) const {
  if (Index >= entries_.size() || pzx_) return false;
  const auto& entry = entries_[Index];
  return (entry.Kind == 0 && !entry.Body.empty()) ||
         (entry.Kind == 0x10 && entry.Body.size() > 4);
}

bool TTapePlayer::EnterBlock(std::size_t Index) {
  block_ = Index;
  next_ = Index + 1;
  partCount_ = part_ = 0;
  step_ = 0;
  pulseInBit_ = 0;
  pzxAt_ = 0;
  pzxLeft_ = 0;
  const auto& entry = entries_[Index];
  bool goesOn = true;
  if (pzx_)
    goesOn = PartsOfPzx(entry.Kind, entry.Body);
  else if (entry.Kind == 0)
    AddStandardBlock(entry.Body, kTapPauseMs);
  else
    goesOn = PartsOfTzx(entry.Kind, entry.Body);
  romBlock_ = IsRomBlock(Index);
  if (partCount_ > 0) ++blocksBegun_;
  return goesOn;
}

bool TTapePlayer::EnterNextBlock() {
  for (std::uint32_t empty = 0; empty < kMostEmptyBlocks; ++empty) {
    if (stopping_) break;  // the last pulse's closing edge has played
    const std::size_t index = started_ ? next_ : 0;
    started_ = true;
    if (index >= entries_.size() || !EnterBlock(index)) return Stop();
    if (partCount_ > 0) return true;
  }
  ended_ = true;
  return false;
}

// The tape stops, at its end or at a block that stops it. A pulse still
// open is ended first, by the edge of a pause of a millisecond.
bool TTapePlayer::Stop() {
  stopping_ = true;
  partCount_ = part_ = 0;
  step_ = 0;
  if (!pzx_ && pulseOpen_) {
    AddPause(1);
    return true;
  }
  ended_ = true;
  return false;
}

// The next pulse of the current part: its length, and whether it begins
// with an edge (pauses and samples set the level instead). A bit of no
// pulses plays nothing: it loops on to the next.
bool TTapePlayer::NextPulse(std::uint32_t& Length, bool& Toggles) {
  for (;;)
    if (const auto played = PulseOfPart(Length, Toggles)) return *played;
}

// The current part's next pulse, whether there is one, or nothing when
// what it played took no pulse.
std::optional<bool> TTapePlayer::PulseOfPart(std::uint32_t& Length, bool& Toggles) {
  Toggles = true;
  return std::visit([&](const auto& Part) { return PulseOf(Part, Length, Toggles); },
                    parts_[part_]);
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TTone& Tone, std::uint32_t& Length,
                                         bool&) {
  if (step_ >= Tone.Count) return false;
  ++step_;
  Length = Tone.PulseLength;
  return true;
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TPulses& Pulses,
                                         std::uint32_t& Length, bool&) {
  if ((step_ + 1) * 2 > Pulses.Lengths.size()) return false;
  Length = Word(Pulses.Lengths, step_ * 2);
  ++step_;
  return true;
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TPzxPulses& Pulses,
                                         std::uint32_t& Length, bool&) {
  if (pzxLeft_ == 0) {
    const TBytes bytes(Pulses.Words);
    auto word = bytes.Word(pzxAt_);
    if (!word) return false;
    pzxAt_ += 2;
    std::uint32_t count = 1;
    if (*word > 0x8000) {
      count = *word & 0x7FFF;
      word = bytes.Word(pzxAt_);
      if (!word) return false;
      pzxAt_ += 2;
    }
    std::uint32_t length = *word;
    if (length > 0x7FFF) {
      const auto low = bytes.Word(pzxAt_);
      if (!low) return false;
      pzxAt_ += 2;
      length = (length & 0x7FFF) << 16 | *low;
    }
    pzxLeft_ = count;
    pzxLength_ = length;
  }
  --pzxLeft_;
  Length = pzxLength_;
  return true;
}

// A bit of no pulses plays nothing.
std::optional<bool> TTapePlayer::PulseOf(const parts::TBits& Bits, std::uint32_t& Length,
                                         bool&) {
  if (step_ > Bits.Count || (step_ == Bits.Count && Bits.Tail == 0)) return false;
  if (step_ == Bits.Count) {
    ++step_;
    Length = Bits.Tail;
    return true;
  }
  const TData pulses = BitAt(Bits.Data, step_) ? Bits.One : Bits.Zero;
  const std::size_t inSequence = pulses.size() / 2;
  if (inSequence == 0) {
    ++step_;
    return std::nullopt;
  }
  Length = Word(pulses, (pulseInBit_ / Bits.Repeats) * 2);
  if (++pulseInBit_ == inSequence * Bits.Repeats) {
    pulseInBit_ = 0;
    ++step_;
  }
  return true;
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TSamples& Samples,
                                         std::uint32_t& Length, bool& Toggles) {
  if (step_ >= Samples.Count) return false;
  level_ = BitAt(Samples.Data, step_++);
  Toggles = false;
  Length = Samples.SampleLength;
  return true;
}

// Step 0: the edge that ends an open pulse; 1: the level; 2: done.
std::optional<bool> TTapePlayer::PulseOf(const parts::TPause& Pause,
                                         std::uint32_t& Length, bool& Toggles) {
  const std::uint32_t edge = std::min(kPauseEdgeLength, Pause.Length);
  if (step_ == 0 && pulseOpen_ && !pzx_) {
    step_ = 1;
    Length = edge;
    return true;
  }
  if (step_ >= 2) return false;
  Length = Pause.Length - (step_ == 1 ? edge : 0);
  step_ = 2;
  level_ = Pause.High;
  Toggles = false;
  return true;
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TLevel& Level,
                                         std::uint32_t& Length, bool& Toggles) {
  if (step_++ > 0) return false;
  level_ = Level.High;
  Toggles = false;
  Length = 0;
  return true;
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TCsw& Csw, std::uint32_t& Length,
                                         bool&) {
  return NextCswPulse(Csw, Length);
}

std::optional<bool> TTapePlayer::PulseOf(const parts::TSymbols&, std::uint32_t& Length,
                                         bool& Toggles) {
  return NextSymbolPulse(Length, Toggles);
}

// The next stretch of one level. Blocks whose parts give no pulse, or
// pulses of no length (a tone of none, a recording of none), take no time:
// a tape that jumps back over them would never play on, so after so many
// blocks entered without time passing it has ended.
bool TTapePlayer::NextSegment() {
  if (!started_ && !EnterNextBlock()) return false;
  for (;;) {
    std::uint32_t length = 0;
    bool toggles = false;
    if (part_ < partCount_ && NextPulse(length, toggles)) {
      if (toggles) level_ = !level_;
      pulseOpen_ = toggles;
      if (part_ > 0) romBlock_ = false;  // past its pilot
      segmentStart_ += segmentLength_;
      segmentLength_ = length;
      segmentLevel_ = level_;
      if (length > 0) blocksWithoutTime_ = 0;
      return true;
    }
    if (part_ < partCount_) {
      ++part_;
      step_ = 0;
      pulseInBit_ = 0;
      continue;
    }
    if (++blocksWithoutTime_ > kMostBlocksWithoutTime || !EnterNextBlock()) return false;
  }
}

bool TTapePlayer::LevelAt(TTime Now) {
  // Pulses of no length take no time: a tape that loops over them would
  // never get to Now. After so many in a row, it has ended.
  std::uint32_t timeless = 0;
  while (!ended_ && segmentStart_ + segmentLength_ <= Now) {
    if (!NextSegment() || (segmentLength_ == 0 && ++timeless > kMostEmptyBlocks)) {
      ended_ = true;
      segmentLevel_ = false;
      break;
    }
    if (segmentLength_ != 0) timeless = 0;
  }
  return segmentLevel_;
}

std::optional<TData> TTapePlayer::RomBlockAt(TTime Now) {
  LevelAt(Now);
  if (ended_) return std::nullopt;
  if (started_ && romBlock_ && part_ == 0)
    return entries_[block_].Body.subspan(pzx_ || entries_[block_].Kind == 0 ? 0 : 4);
  // Between blocks: in the pause after the last one's pulses, the next
  // block with pulses comes after information blocks only.
  const bool betweenBlocks = !started_ || part_ >= partCount_ ||
                             std::holds_alternative<parts::TPause>(parts_[part_]);
  if (!betweenBlocks) return std::nullopt;
  std::size_t index = started_ ? next_ : 0;
  while (index < entries_.size() && !IsRomBlock(index)) {
    const auto kind = entries_[index].Kind;
    const bool information =
        kind == 0x21 || kind == 0x22 || (kind >= 0x30 && kind <= 0x35) || kind == 0x5A;
    if (!information) return std::nullopt;
    ++index;
  }
  if (index >= entries_.size()) return std::nullopt;
  // Move into that block, at the start of its pilot, from the end of the
  // stretch being played.
  segmentStart_ += segmentLength_;
  segmentLength_ = 0;
  started_ = true;
  EnterBlock(index);
  return entries_[index].Body.subspan(entries_[index].Kind == 0 ? 0 : 4);
}

TTime TTapePlayer::SkipRomBlock() {
  // A ROM-speed block's parts: its pilot, its syncs, its data, its pause.
  const auto& pilot = std::get<parts::TTone>(parts_[0]);
  const TTime pilotLeft =
      (pilot.Count - std::min<TTime>(step_, pilot.Count)) * pilot.PulseLength;
  const TTime length = pilotLeft + rom_timings::kFirstSyncPulse +
                       rom_timings::kSecondSyncPulse +
                       RomDataLength(std::get<parts::TBits>(parts_[2]).Data);
  segmentStart_ += segmentLength_ + length;
  segmentLength_ = 0;
  level_ = false;
  segmentLevel_ = false;
  pulseOpen_ = false;  // its last edge is in the past
  part_ = 3;           // the pause, if the block has one
  step_ = 0;
  romBlock_ = false;
  return segmentStart_;
}

}  // namespace tape_loader
