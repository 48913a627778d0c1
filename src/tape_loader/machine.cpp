#include "machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "typing.h"
#include "ula.h"

namespace tape_loader {
namespace {

constexpr std::uint16_t kScreenAddress = 0x4000;
constexpr std::uint16_t kLdBytes = 0x0556;     // the ROM's loading routine
constexpr std::uint16_t kLdReturn = 0x053F;    // where it ends: border, EI, RET
constexpr std::uint8_t kBitCountStart = 0xB0;  // B as it sets it before each bit
constexpr TTime kInterruptLength = 32;

// The ROM's edge loop, which loaders copy: INC B; RET Z; LD A,0x7F;
// IN A,(0xFE); RRA; RET NC; XOR C; AND 0x20; JR Z,back to INC B. It waits
// for the EAR level to change, counting in B, 59 T-states a turn.
constexpr std::uint8_t kEdgeLoop[] = {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F,
                                      0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3};
constexpr std::uint16_t kEdgeLoopAfterIn = 6;  // where the code goes on after it
constexpr std::uint16_t kEdgeLoopPort = 0x7FFE;
// From the T-state its IN samples the port to the start of the next turn's
// I/O cycle: the IN's last T-state, RRA to JR Z (32), then INC B to the IN's
// operand (23). With the I/O cycle's first three a turn is 59 T-states,
// more where the ULA holds the cycle off.
constexpr TTime kEdgeLoopSampleToNextIo = 56;
constexpr int kEdgeLoopInstructions = 9;
// A memory cycle's T-states: an opcode fetch's, and any other's.
constexpr TTime kFetchCycle = 4, kMemoryCycle = 3;

class TMachine {
 public:
  TMachine(const TRom& Rom, TTapePlayer Tape, bool FirstIsCode,
           const TLoadOptions& Options)
      : tape_(std::move(Tape)),
        typist_(LoadCommand(Rom.Editor(), FirstIsCode)),
        options_(Options) {
    std::copy(Rom.Bytes.begin(), Rom.Bytes.end(), memory_.begin());
    cpu_ = z80ex_create(ReadMemory, this, WriteMemory, this, ReadPort, this, WritePort,
                        this, ReadInterruptVector, this);
  }
  ~TMachine() { z80ex_destroy(cpu_); }
  TMachine(const TMachine&) = delete;
  TMachine& operator=(const TMachine&) = delete;

  TLoaded Run();

 private:
  static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT* Cpu, Z80EX_WORD Address, int Fetch,
                               void* Self) {
    auto* machine = static_cast<TMachine*>(Self);
    machine->MemoryCycle(Cpu, Address, Fetch ? kFetchCycle : kMemoryCycle);
    if (Fetch) machine->fetchedAt_ = Address;
    return machine->memory_[Address];
  }
  static void WriteMemory(Z80EX_CONTEXT* Cpu, Z80EX_WORD Address, Z80EX_BYTE Value,
                          void* Self) {
    auto* machine = static_cast<TMachine*>(Self);
    machine->MemoryCycle(Cpu, Address, kMemoryCycle);
    machine->Write(Address, Value);
  }
  static Z80EX_BYTE ReadPort(Z80EX_CONTEXT* Cpu, Z80EX_WORD Port, void* Self) {
    auto* machine = static_cast<TMachine*>(Self);
    machine->lastIn_ = machine->PortCycle(Cpu, Port);
    machine->readPort_ = true;
    return machine->In(Port, machine->lastIn_);
  }
  static void WritePort(Z80EX_CONTEXT* Cpu, Z80EX_WORD Port, Z80EX_BYTE Value,
                        void* Self) {
    auto* machine = static_cast<TMachine*>(Self);
    machine->PortCycle(Cpu, Port);
    if (!(Port & 1)) machine->earOutput_ = Value & 0x10;
  }
  // Nothing drives the data bus during an interrupt: IM 2 reads 0xFF.
  static Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  void Write(std::uint16_t Address, std::uint8_t Value) {
    if (Address < kRomBytes) return;
    memory_[Address] = Value;
    if (choice_ && Address < kScreenAddress + kScreenBytes)
      choice_->Wrote(Address - kScreenAddress);
  }
  TTime Step();
  TTime HeldOffJump(TTime Clean) const;
  TTime CycleStart(Z80EX_CONTEXT* Cpu) const;
  void MemoryCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Address, TTime Length);
  TTime PortCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Port);
  std::uint8_t In(std::uint16_t Port, TTime When);
  bool Ear(TTime Now) { return playing_ && tape_.LevelAt(TapeTime(Now)); }

  TTime TapeTime(TTime Clock) const { return Clock - playedFrom_ + skipped_; }
  std::span<const std::uint8_t, kScreenBytes> Screen() const {
    return std::span<const std::uint8_t, kScreenBytes>(memory_.data() + kScreenAddress,
                                                       kScreenBytes);
  }
  void RunFrame();
  bool FlashLoadHere();
  void SkipEdgeLoopTurns(TTime FrameEnd);
  void FlashLoad(std::span<const std::uint8_t> Block);
  void TypeAndPlay();

  Z80EX_CONTEXT* cpu_ = nullptr;
  std::array<std::uint8_t, 65536> memory_{};
  TTapePlayer tape_;
  TTypist typist_;
  TLoadOptions options_;
  TTime clock_ = 0, frameStart_ = 0;
  int interrupts_ = 0;
  bool playing_ = false, flashLoaded_ = false;
  bool readPort_ = false;
  TTime lastIn_ = 0;    // when the last port read sampled
  TTime cycleEnd_ = 0;  // when the instruction's last memory or I/O cycle ended
  TTime heldOff_ = 0;   // T-states the ULA held the instruction's memory cycles off
  std::uint16_t fetchedAt_ = 0;  // where the instruction's opcode was fetched
  bool earOutput_ = false;       // bit 4 of the last write to the ULA's port
  TTime playedFrom_ = 0, skipped_ = 0;
  std::size_t blocksBegun_ = 0;  // the tape's blocks whose start the choice has seen
  std::optional<TScreenChoice> choice_;
};

// When the processor's memory or I/O cycle that z80ex reports now starts.
// z80ex reports an instruction's second operand read at the time of its
// first; a cycle starts where the one before it ended, at the earliest.
TTime TMachine::CycleStart(Z80EX_CONTEXT* Cpu) const {
  return std::max(clock_ + static_cast<TTime>(z80ex_op_tstate(Cpu)), cycleEnd_);
}

// A memory cycle at Address: held off while the ULA reads the screen, when
// the address is in the memory it shares. (Only those cycles are timed: a
// cycle elsewhere that z80ex reports early only hides, from the cycle
// after it, that it started early; both are in one instruction's operand.)
void TMachine::MemoryCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Address, TTime Length) {
  if (!ula::IsContended(Address)) return;
  const TTime start = CycleStart(Cpu);
  const unsigned delay = ula::ContentionDelay(start);
  if (delay) z80ex_w_states(Cpu, delay);
  heldOff_ += delay;
  cycleEnd_ = start + delay + Length;
}

// A relative jump that is taken (JR, JR cc, DJNZ) ends with five T-states
// in which the processor keeps its displacement's address on the bus: the
// ULA holds each off as it holds a memory cycle. z80ex does not report
// them; Step, which knows the instruction run and its T-states (Clean, less
// the hold-offs), adds them. Other instructions' inner T-states are not
// held off here.
TTime TMachine::HeldOffJump(TTime Clean) const {
  const std::uint8_t opcode = memory_[fetchedAt_];
  const bool jump = opcode == 0x18 || (opcode & 0xE7) == 0x20;
  const bool taken = (jump && Clean == 12) || (opcode == 0x10 && Clean == 13);
  const auto displacement = static_cast<std::uint16_t>(fetchedAt_ + 1);
  if (!taken || !ula::IsContended(displacement)) return 0;
  TTime t = cycleEnd_, held = 0;
  for (int inner = 0; inner < 5; ++inner) {
    const unsigned delay = ula::ContentionDelay(t);
    held += delay;
    t += delay + 1;
  }
  return held;
}

// Runs one instruction (or prefix), the ULA's hold-offs counted; its T-states.
TTime TMachine::Step() {
  cycleEnd_ = clock_;
  heldOff_ = 0;
  fetchedAt_ = 0;
  const auto states = static_cast<TTime>(z80ex_step(cpu_));
  if (!ula::IsContended(fetchedAt_)) return states;
  return states + HeldOffJump(states - heldOff_);
}

// An I/O cycle at Port, held off as the ULA holds it; returns when it
// samples the port. z80ex reports the cycle a T-state after it starts, and
// counts its four T-states itself.
TTime TMachine::PortCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Port) {
  const TTime start =
      std::max(clock_ + static_cast<TTime>(z80ex_op_tstate(Cpu)) - 1, cycleEnd_);
  const TTime sampled = ula::PortSampled(Port, start);
  constexpr TTime kUnheldSample = 3;
  const auto held = static_cast<unsigned>(sampled - start - kUnheldSample);
  if (held) z80ex_w_states(Cpu, held);
  heldOff_ += held;
  cycleEnd_ = sampled + 1;
  return sampled;
}

// The ULA answers even ports: the keyboard's half-rows that the address
// selects, and in bit 6 the EAR input, which on this issue of the board
// also shows the EAR output (bit 4 of the last write), as Fuse has it. Odd
// ports read the floating bus.
std::uint8_t TMachine::In(std::uint16_t Port, TTime When) {
  if (Port & 1) return ula::FloatingBus(When, Screen());
  std::uint8_t keys = 0x1F;
  for (int row = 0; row < 8; ++row)
    if (!(Port >> (8 + row) & 1)) keys &= typist_.Rows()[static_cast<std::size_t>(row)];
  const bool ear = Ear(When) != earOutput_;
  return static_cast<std::uint8_t>(0xA0 | keys | (ear ? 0x40 : 0));
}

// The flags of CP 1 with A: how the ROM's loading routine ends, its carry
// set only when the checksum came to 0.
std::uint8_t FlagsOfCompareWithOne(std::uint8_t A) {
  const auto result = static_cast<std::uint8_t>(A - 1);
  return static_cast<std::uint8_t>((result & 0x80) | (result == 0 ? 0x40 : 0) |
                                   ((A & 0x0F) == 0 ? 0x10 : 0) | (A == 0x80 ? 0x04 : 0) |
                                   0x02 | (A == 0 ? 0x01 : 0));
}

// Does what the ROM's loading routine would do with Block: checks its
// flag against A, loads DE bytes at IX (or compares them, for VERIFY),
// checks the checksum, and returns through the routine's ending with the
// carry flag set for success. A whole block leaves the registers as the
// routine leaves them: A and H the checksum's sum (0 for success), F as CP 1
// leaves it, L the checksum byte, B its count for the next bit, DE 0 and IX
// past the bytes.
void TMachine::FlashLoad(std::span<const std::uint8_t> Block) {
  const auto af = z80ex_get_reg(cpu_, regAF);
  const bool loading = af & 1;
  std::uint16_t ix = z80ex_get_reg(cpu_, regIX), de = z80ex_get_reg(cpu_, regDE);
  bool ok = !Block.empty() && Block[0] == af >> 8;
  std::uint16_t afAfter = static_cast<std::uint16_t>(af & 0xFFFE);
  if (ok) {
    std::uint8_t parity = Block[0];
    std::size_t i = 0;
    for (; ok && i < de; ++i) {
      if (1 + i >= Block.size()) {
        ok = false;
        break;
      }
      const std::uint8_t byte = Block[1 + i];
      parity ^= byte;
      const auto address = static_cast<std::uint16_t>(ix + i);
      if (loading)
        Write(address, byte);
      else
        ok = memory_[address] == byte;
    }
    ix = static_cast<std::uint16_t>(ix + i);
    de = static_cast<std::uint16_t>(de - i);
    if (ok && 1 + i < Block.size()) {
      const std::uint8_t checksum = Block[1 + i];
      parity ^= checksum;
      afAfter = static_cast<std::uint16_t>(parity << 8 | FlagsOfCompareWithOne(parity));
      const auto bc = z80ex_get_reg(cpu_, regBC);
      z80ex_set_reg(cpu_, regBC,
                    static_cast<Z80EX_WORD>(kBitCountStart << 8 | (bc & 0xFF)));
      z80ex_set_reg(cpu_, regHL, static_cast<Z80EX_WORD>(parity << 8 | checksum));
    }
  }
  z80ex_set_reg(cpu_, regAF, afAfter);
  z80ex_set_reg(cpu_, regIX, ix);
  z80ex_set_reg(cpu_, regDE, de);
  z80ex_set_reg(cpu_, regPC, kLdReturn);
  flashLoaded_ = true;
}

// After IN A,(0xFE) in a copy of the ROM's edge loop, with interrupts off
// and no edge seen: the turns to come until the level changes (or B runs
// out, or the frame ends) would each read the same level. They are done at
// once: B, R and the time move on as those turns would move them (each IN
// held off as the ULA holds it), and the last turn's IN reads the port at
// its own moment. What the loop's other instructions leave (flags, A) is
// overwritten before it is used. A loop in the memory the ULA shares runs
// turn by turn: its every fetch may be held off.
void TMachine::SkipEdgeLoopTurns(TTime FrameEnd) {
  const std::uint16_t pc = z80ex_get_reg(cpu_, regPC);
  const auto loop = static_cast<std::uint16_t>(pc - kEdgeLoopAfterIn);
  if (loop > 0xFFFF - sizeof kEdgeLoop || ula::IsContended(loop) ||
      ula::IsContended(static_cast<std::uint16_t>(loop + sizeof kEdgeLoop - 1)) ||
      !std::equal(std::begin(kEdgeLoop), std::end(kEdgeLoop), memory_.begin() + loop) ||
      z80ex_get_reg(cpu_, regIFF1))
    return;
  const auto af = z80ex_get_reg(cpu_, regAF), bc = z80ex_get_reg(cpu_, regBC);
  const unsigned a = af >> 8, b = bc >> 8, c = bc & 0xFF;
  const bool edge = ((a >> 1) ^ c) & 0x20;
  const bool space = !(a & 1);  // the loop's RET NC: BREAK pressed
  if (edge || space) return;
  const TTime changes = tape_.LevelHoldsUntil(TapeTime(lastIn_));
  if (changes <= TapeTime(lastIn_)) return;
  TTime sampled = lastIn_, turns = 0;
  while (turns < 255 - b) {
    const TTime next = ula::PortSampled(kEdgeLoopPort, sampled + kEdgeLoopSampleToNextIo);
    if (next + 1 > FrameEnd) break;
    sampled = next;
    ++turns;
    if (TapeTime(sampled) >= changes) break;
  }
  if (turns == 0) return;
  clock_ = sampled + 1;
  lastIn_ = sampled;
  const auto value = In(kEdgeLoopPort, lastIn_);
  const auto r = z80ex_get_reg(cpu_, regR);
  z80ex_set_reg(
      cpu_, regR,
      static_cast<Z80EX_WORD>((r & 0x80) | ((r + turns * kEdgeLoopInstructions) & 0x7F)));
  z80ex_set_reg(cpu_, regBC, static_cast<Z80EX_WORD>((b + turns) << 8 | c));
  z80ex_set_reg(cpu_, regAF, static_cast<Z80EX_WORD>(value << 8 | (af & 0xFF)));
}

void TMachine::RunFrame() {
  const TTime end = frameStart_ + kFrameTStates;
  bool interrupted = false;
  while (clock_ < end) {
    cycleEnd_ = clock_;
    if (!interrupted && clock_ - frameStart_ < kInterruptLength) {
      if (const int taken = z80ex_int(cpu_)) {
        clock_ += static_cast<TTime>(taken);
        interrupted = true;
        ++interrupts_;
        continue;
      }
    }
    if (playing_ && options_.FlashLoading && FlashLoadHere()) continue;
    clock_ += Step();
    if (readPort_) {
      readPort_ = false;
      if (playing_ && options_.SkipEdgeLoops) SkipEdgeLoopTurns(end);
    }
  }
  frameStart_ = end;
}

// Where the processor is about to enter the ROM's loading routine and the
// tape's next block is the ROM's own, puts the block straight into memory
// in the routine's place. (It is entered before its first instruction:
// OpenSE BASIC's opens with DI, Sinclair's with INC D, EX AF,AF', DEC D and
// DI, which together leave the registers the block is loaded by as they
// were.)
bool TMachine::FlashLoadHere() {
  if (z80ex_get_reg(cpu_, regPC) != kLdBytes || z80ex_last_op_type(cpu_) != 0)
    return false;
  const TTime now = TapeTime(clock_);
  const auto block = tape_.RomBlockAt(now);
  if (!block) return false;
  choice_->EndOfBurst(Screen(), now);
  FlashLoad(*block);
  skipped_ += tape_.SkipRomBlock() - now;
  choice_->EndOfBurst(Screen(), TapeTime(clock_));
  blocksBegun_ = tape_.BlocksBegun();  // its start and end are marked already
  return true;
}

// Once the ROM has started, types the LOAD command a key at a time, and
// presses play as ENTER goes down: the ROM starts looking for the first
// block as soon as it takes the key.
void TMachine::TypeAndPlay() {
  if (interrupts_ == 0) return;
  typist_.NextFrame();
  if (typist_.LastPressDown() && !playing_) {
    playing_ = true;
    playedFrom_ = clock_;
    choice_.emplace(Screen());
  }
}

TLoaded TMachine::Run() {
  TLoaded loaded;
  std::optional<TTime> endedAt;
  while (clock_ < options_.MostMachineTime) {
    TypeAndPlay();
    RunFrame();
    if (!playing_) continue;
    const TTime now = TapeTime(clock_);
    tape_.LevelAt(now);  // the tape plays on whether or not it is read
    if (tape_.BlocksBegun() != blocksBegun_) {
      blocksBegun_ = tape_.BlocksBegun();
      choice_->EndOfBurst(Screen(), now);
    }
    choice_->Frame(Screen(), now);
    if (tape_.Ended() && !endedAt) endedAt = now;
    if (endedAt && now - *endedAt >= kRunAfterTheTape) break;
  }
  loaded.MachineTime = clock_;
  loaded.FlashLoaded = flashLoaded_;
  if (!playing_) {
    loaded.Why = "the ROM did not start";
    return loaded;
  }
  loaded.TapeTime = TapeTime(clock_);
  loaded.Screen = choice_->Chosen(Screen(), loaded.TapeTime);
  if (!loaded.Screen)
    loaded.Why = endedAt
                     ? "no loading screen was shown while the tape played"
                     : "no loading screen was shown in " +
                           std::to_string(options_.MostMachineTime / kTStatesPerSecond) +
                           " s of loading";
  return loaded;
}

}  // namespace

TLoaded LoadTape(const TRom& Rom, TTapePlayer Tape, bool FirstIsCode,
                 const TLoadOptions& Options) {
  auto machine = std::make_unique<TMachine>(Rom, std::move(Tape), FirstIsCode, Options);
  return machine->Run();
}

}  // namespace tape_loader
