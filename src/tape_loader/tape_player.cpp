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

namespace tape_loader {
namespace {

using containers::TBytes;
using TData = std::span<const std::uint8_t>;
using TKind = TPart::TKind;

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

// A tape whose blocks jump to themselves or loop over nothing plays no
// pulse ever; after this many blocks (or pulses of no length) in a row
// without time passing it has ended.
constexpr std::uint32_t kMostEmptyBlocks = 1 << 20;
// Blocks with parts entered in a row without time passing: a real tape has
// a few at most, and entering one may unpack a recording.
constexpr std::uint32_t kMostBlocksWithoutTime = 1 << 12;
// Real tapes have a few hundred blocks at most.
constexpr std::size_t kMostBlocks = 1 << 16;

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
  TPart tone;
  tone.Kind = TKind::Tone;
  tone.Length = Length;
  tone.Count = Count;
  return tone;
}

TPart Pulses(TData Lengths) {
  TPart pulses;
  pulses.Kind = TKind::Pulses;
  pulses.Bytes = Lengths;
  return pulses;
}

// Data sent as the ROM sends it: two pulses of Zero's or One's length a bit.
TPart TwoPulseBits(TData Data, std::uint32_t UsedInLast, TData Zero, TData One) {
  TPart bits;
  bits.Kind = TKind::Bits;
  bits.Bytes = Data;
  bits.Count = BitsOf(Data.size(), UsedInLast);
  bits.Zero = Zero;
  bits.One = One;
  bits.Length = 2;  // each pulse twice
  return bits;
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
  TPart pause;
  pause.Kind = TKind::Pause;
  pause.Length = PauseMs * static_cast<std::uint32_t>(kTStatesPerMs);
  parts_[partCount_++] = pause;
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
  TPart part;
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
      part.Kind = TKind::Direct;
      part.Length = Word(Body, 0);
      part.Bytes = Body.subspan(8);
      part.Count = BitsOf(part.Bytes.size(), *body.Byte(4));
      parts_[partCount_++] = part;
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
      part.Kind = TKind::Level;
      part.High = Body[4] != 0;
      parts_[partCount_++] = part;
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
  TPart part;
  if (Kind == Tag("PULS")) {
    part.Kind = TKind::Level;  // the first pulse is low: one edge from high
    part.High = true;
    parts_[partCount_++] = part;
    part = {};
    part.Kind = TKind::PzxPulses;
    part.Bytes = Body;
    parts_[partCount_++] = part;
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
    part.Kind = TKind::Level;
    part.High = !(*count >> 31);
    parts_[partCount_++] = part;
    part = {};
    part.Kind = TKind::Bits;
    part.Bytes = *data;
    part.Count = bits;
    part.Zero = *zeroPulses;
    part.One = *onePulses;
    part.Length = 1;
    part.Tail = *tail;
    parts_[partCount_++] = part;
  } else if (Kind == Tag("PAUS")) {
    const auto pause = body.Number(0, 4);
    if (!pause) return true;
    part.Kind = TKind::Pause;
    part.Length = *pause & 0x7FFFFFFF;
    part.High = *pause >> 31;
    parts_[partCount_++] = part;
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
  TPart& part = parts_[part_];
  Toggles = true;
  switch (part.Kind) {
    case TKind::Tone:
      if (step_ >= part.Count) return false;
      ++step_;
      Length = part.Length;
      return true;
    case TKind::Pulses:
      if ((step_ + 1) * 2 > part.Bytes.size()) return false;
      Length = Word(part.Bytes, step_ * 2);
      ++step_;
      return true;
    case TKind::PzxPulses: {
      // A pulse is a 2-byte length; one over 0x8000 is a repeat count for
      // the next; a length over 0x7FFF takes two words.
      if (pzxLeft_ == 0) {
        const TBytes bytes(part.Bytes);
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
    case TKind::Bits: {
      if (step_ > part.Count || (step_ == part.Count && part.Tail == 0)) return false;
      if (step_ == part.Count) {
        ++step_;
        Length = part.Tail;
        return true;
      }
      const TData pulses = BitAt(part.Bytes, step_) ? part.One : part.Zero;
      const std::size_t inSequence = pulses.size() / 2;
      if (inSequence == 0) {
        ++step_;
        return std::nullopt;
      }
      Length = Word(pulses, (pulseInBit_ / part.Length) * 2);
      if (++pulseInBit_ == inSequence * part.Length) {
        pulseInBit_ = 0;
        ++step_;
      }
      return true;
    }
    case TKind::Direct:
      if (step_ >= part.Count) return false;
      level_ = BitAt(part.Bytes, step_++);
      Toggles = false;
      Length = part.Length;
      return true;
    case TKind::Pause: {
      // Step 0: the edge that ends an open pulse; 1: the level; 2: done.
      const std::uint32_t edge = std::min(kPauseEdgeLength, part.Length);
      if (step_ == 0 && pulseOpen_ && !pzx_) {
        step_ = 1;
        Length = edge;
        return true;
      }
      if (step_ >= 2) return false;
      Length = part.Length - (step_ == 1 ? edge : 0);
      step_ = 2;
      level_ = part.High;
      Toggles = false;
      return true;
    }
    case TKind::Csw:
      return NextCswPulse(part, Length);
    case TKind::Symbols:
      return NextSymbolPulse(Length, Toggles);
    case TKind::Level:
      if (step_++ > 0) return false;
      level_ = part.High;
      Toggles = false;
      Length = 0;
      return true;
  }
  return false;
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
  const bool betweenBlocks =
      !started_ || part_ >= partCount_ || parts_[part_].Kind == TKind::Pause;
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
  const TPart& pilot = parts_[0];
  const TTime pilotLeft =
      (pilot.Count - std::min<TTime>(step_, pilot.Count)) * pilot.Length;
  const TTime length = pilotLeft + rom_timings::kFirstSyncPulse +
                       rom_timings::kSecondSyncPulse + RomDataLength(parts_[2].Bytes);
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
