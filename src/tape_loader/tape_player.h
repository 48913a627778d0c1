// A tape played into the EAR input: the level of the signal at any moment
// of tape time, counted in T-states of a 3.5 MHz Spectrum, made from the
// tape's blocks as a tape deck would play them (TAP, TZX, PZX). The pulses
// are made as they are needed, so that a tape of any length takes no more
// memory than its blocks' list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "containers.h"
#include "tstates.h"

namespace tape_loader {

// The stretches a block is played as, in the order played: each kind with
// the fields it plays from, and none of another's.
namespace parts {
// Count pulses of one length: a pilot tone.
struct TTone {
  std::uint32_t PulseLength = 0, Count = 0;
};
// Pulses of the 2-byte lengths given: sync pulses, a TZX pulse sequence.
struct TPulses {
  std::span<const std::uint8_t> Lengths;
};
// PZX pulses: 2-byte lengths, a repeat count before one where it is over
// 0x8000, a second word where a length is over 0x7FFF.
struct TPzxPulses {
  std::span<const std::uint8_t> Words;
};
// Count bits of Data, the highest first, each the pulses of a 0 or of a 1
// (2-byte lengths), every pulse played Repeats times; then a Tail pulse (0
// for none).
struct TBits {
  std::span<const std::uint8_t> Data;
  std::uint32_t Count = 0;
  std::span<const std::uint8_t> Zero, One;
  std::uint32_t Repeats = 1, Tail = 0;
};
// Count samples of Data, a bit each, each held SampleLength T-states: a
// direct recording.
struct TSamples {
  std::span<const std::uint8_t> Data;
  std::uint32_t Count = 0, SampleLength = 0;
};
// Length T-states at a level, after the edge that ends an open pulse.
struct TPause {
  std::uint32_t Length = 0;
  bool High = false;
};
// The level set, in no time.
struct TLevel {
  bool High = false;
};
// A CSW recording: runs of samples (a byte each, or 0 and four bytes), at
// SampleRate samples a second.
struct TCsw {
  std::span<const std::uint8_t> Runs;
  std::uint32_t SampleRate = 0;
};
// A TZX generalized data block, played from the player's own table of it.
struct TSymbols {};
}  // namespace parts

using TPart = std::variant<parts::TTone, parts::TPulses, parts::TPzxPulses, parts::TBits,
                           parts::TSamples, parts::TPause, parts::TLevel, parts::TCsw,
                           parts::TSymbols>;

class TTapePlayer {
 public:
  // The tape in File, or why it cannot be played.
  // The player reads File as it plays: bytes that die with the call are
  // refused.
  static std::optional<TTapePlayer> Of(containers::TFormat Format,
                                       std::span<const std::uint8_t> File,
                                       std::string& Why);
  static std::optional<TTapePlayer> Of(containers::TFormat Format,
                                       std::vector<std::uint8_t>&& File,
                                       std::string& Why) = delete;

  // Moved, not copied: a CSW recording that zlib packed is played from the
  // player's own buffer, which a copy would not point into.
  TTapePlayer(TTapePlayer&&) = default;
  TTapePlayer& operator=(TTapePlayer&&) = default;
  TTapePlayer(const TTapePlayer&) = delete;
  TTapePlayer& operator=(const TTapePlayer&) = delete;

  // The level at tape time Now; Now never goes back between calls.
  bool LevelAt(TTime Now);
  // Until when the level at Now holds, at least (the end of the stretch
  // being played; the level may be the same after it).
  TTime LevelHoldsUntil(TTime Now) {
    LevelAt(Now);
    return ended_ ? Now + kTStatesPerMs * 1000 : segmentStart_ + segmentLength_;
  }
  // Whether the tape has played to its end (or to a block that stops it) by
  // the last LevelAt.
  bool Ended() const { return ended_; }
  // How many blocks have begun to play by the last LevelAt.
  std::size_t BlocksBegun() const { return blocksBegun_; }

  // The block that the ROM's loading routine, called at tape time Now,
  // would read next, when it is a block of the ROM's own speed that has not
  // yet passed its pilot tone: its flag, data and checksum. Nothing when the
  // next block is another kind, or has begun its data.
  std::optional<std::span<const std::uint8_t>> RomBlockAt(TTime Now);
  // Moves past that block's data to the start of its pause; the tape time
  // at which the pause begins.
  TTime SkipRomBlock();

 private:
  explicit TTapePlayer(std::vector<containers::TTapeEntry> Entries, bool Pzx)
      : entries_(std::move(Entries)), pzx_(Pzx) {}

  // One stretch of constant level, from segmentStart_ for segmentLength_.
  bool NextSegment();
  bool NextPulse(std::uint32_t& Length, bool& Toggles);
  std::optional<bool> PulseOfPart(std::uint32_t& Length, bool& Toggles);
  // The next pulse of each kind of part, as PulseOfPart gives it.
  std::optional<bool> PulseOf(const parts::TTone& Tone, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TPulses& Pulses, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TPzxPulses& Pulses, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TBits& Bits, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TSamples& Samples, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TPause& Pause, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TLevel& Level, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TCsw& Csw, std::uint32_t& Length,
                              bool& Toggles);
  std::optional<bool> PulseOf(const parts::TSymbols& Symbols, std::uint32_t& Length,
                              bool& Toggles);
  bool EnterNextBlock();
  // Whether the tape goes on after the block (a block may stop it).
  bool EnterBlock(std::size_t Index);
  bool Stop();
  bool PartsOfTzx(std::uint32_t Id, std::span<const std::uint8_t> Body);
  bool PartsOfPzx(std::uint32_t Tag, std::span<const std::uint8_t> Body);
  void Add(const TPart& Part) { parts_[partCount_++] = Part; }
  void AddStandardBlock(std::span<const std::uint8_t> Data, std::uint32_t PauseMs);
  void AddPause(std::uint32_t PauseMs);
  bool IsRomBlock(std::size_t Index) const;
  // CSW recordings and generalized data (recordings.cpp).
  void PartsOfCsw(std::span<const std::uint8_t> Body);
  void PartsOfSymbols(std::span<const std::uint8_t> Body);
  bool NextCswPulse(const parts::TCsw& Csw, std::uint32_t& Length);
  bool NextSymbolPulse(std::uint32_t& Length, bool& Toggles);

  std::vector<containers::TTapeEntry> entries_;
  bool pzx_ = false;
  // Where the tape is: the block being played and the next to play.
  std::size_t block_ = 0, next_ = 0;
  bool started_ = false, ended_ = false;
  bool stopping_ = false;  // the tape has stopped but for the last pulse's end
  std::size_t blocksBegun_ = 0;
  std::uint32_t blocksWithoutTime_ = 0;  // entered since a pulse last took time
  // TZX loops and calls.
  std::size_t loopStart_ = 0;
  std::uint32_t loopsLeft_ = 0;
  std::span<const std::uint8_t> calls_;
  std::size_t callFrom_ = 0, callAt_ = 0;
  bool calling_ = false;
  // The current block's parts, and where in them the tape is.
  std::array<TPart, 5> parts_{};
  std::size_t partCount_ = 0, part_ = 0;
  std::uint64_t step_ = 0;  // the pulse, bit or sample within the part
  std::uint32_t pulseInBit_ = 0, pzxLeft_ = 0, pzxLength_ = 0;
  std::size_t pzxAt_ = 0;
  bool romBlock_ = false;  // the current block is a ROM-speed block in its pilot (part 0)
  // A CSW recording's run lengths, when zlib packed them.
  std::vector<std::uint8_t> unpacked_;
  // A generalized data block: its tables and stream, and where in them the
  // tape is (the pilot's runs first, then the data's symbols).
  struct TSymbols {
    std::span<const std::uint8_t> PilotSymbols, Runs, DataSymbols, Stream;
    std::uint32_t PilotPulses = 0, RunCount = 0, DataPulses = 0, DataCount = 0, Bits = 0;
    bool InData = false;
    std::uint32_t At = 0, Repeat = 0, Pulse = 0;
  } symbols_;
  // The signal: its level, and the stretch of constant level being played.
  bool level_ = false;
  // Whether the last stretch began with an edge that no edge has ended yet.
  bool pulseOpen_ = false;
  TTime segmentStart_ = 0, segmentLength_ = 0;
  bool segmentLevel_ = false;
};

}  // namespace tape_loader
