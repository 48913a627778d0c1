#include "machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "edge_loop.h"
#include "flash_loading.h"
#include "memory.h"
#include "ports.h"
#include "typing.h"
#include "ula.h"

namespace tape_loader {
namespace {

// A memory cycle's T-states: an opcode fetch's, and any other's.
constexpr TTime kFetchCycle = 4, kMemoryCycle = 3;

// What a machine is built of: its model, the ROMs in the order it pages
// them, the keys it is typed, and its frame.
struct TBuild {
  TModel Model;
  std::vector<const TRomBytes*> Roms;
  std::vector<TPress> Keys;
  ula::TTimings Timings;
};

class TMachine {
 public:
  TMachine(const TBuild& Build, TTapePlayer Tape, const TLoadOptions& Options)
      : memory_(Build.Model, Build.Roms),
        timings_(Build.Timings),
        ports_(Build.Model, memory_, timings_),
        tape_(std::move(Tape)),
        typist_(Build.Keys),
        options_(Options) {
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
    return machine->memory_.Read(Address);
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
    if (machine->ports_.Out(Port, Value) && machine->choice_)
      machine->choice_->ShowedAnother();
  }
  // Nothing drives the data bus during an interrupt: IM 2 reads 0xFF.
  static Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  void Write(std::uint16_t Address, std::uint8_t Value) {
    const auto onScreen = memory_.Write(Address, Value);
    if (onScreen && choice_) choice_->Wrote(*onScreen);
  }
  std::uint8_t In(std::uint16_t Port, TTime When) {
    return ports_.In(Port, When, typist_.Rows(),
                     playing_ && tape_.LevelAt(TapeTime(When)));
  }
  TTime Step();
  TTime HeldOffJump(TTime Clean) const;
  TTime CycleStart(Z80EX_CONTEXT* Cpu) const;
  void MemoryCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Address, TTime Length);
  TTime PortCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Port);

  TTime TapeTime(TTime Clock) const { return Clock - playedFrom_ + skipped_; }
  void RunFrame();
  bool FlashLoadHere();
  void WatchForAReset();
  void SkipEdgeLoopTurns(TTime FrameEnd);
  void TypeAndPlay();

  Z80EX_CONTEXT* cpu_ = nullptr;
  TMemory memory_;
  ula::TTimings timings_;
  TPorts ports_;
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
  if (!memory_.IsContended(Address)) return;
  const TTime start = CycleStart(Cpu);
  const unsigned delay = ula::ContentionDelay(start, timings_);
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
  const std::uint8_t opcode = memory_.Read(fetchedAt_);
  const bool jump = opcode == 0x18 || (opcode & 0xE7) == 0x20;
  const bool taken = (jump && Clean == 12) || (opcode == 0x10 && Clean == 13);
  const auto displacement = static_cast<std::uint16_t>(fetchedAt_ + 1);
  if (!taken || !memory_.IsContended(displacement)) return 0;
  TTime t = cycleEnd_, held = 0;
  for (int inner = 0; inner < 5; ++inner) {
    const unsigned delay = ula::ContentionDelay(t, timings_);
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
  if (!memory_.IsContended(fetchedAt_)) return states;
  return states + HeldOffJump(states - heldOff_);
}

// An I/O cycle at Port, held off as the ULA holds it; returns when it
// samples the port. z80ex reports the cycle a T-state after it starts, and
// counts its four T-states itself.
TTime TMachine::PortCycle(Z80EX_CONTEXT* Cpu, std::uint16_t Port) {
  const TTime start =
      std::max(clock_ + static_cast<TTime>(z80ex_op_tstate(Cpu)) - 1, cycleEnd_);
  const TTime sampled =
      ula::PortSampled(Port, start, memory_.IsContended(Port), timings_);
  constexpr TTime kUnheldSample = 3;
  const auto held = static_cast<unsigned>(sampled - start - kUnheldSample);
  if (held) z80ex_w_states(Cpu, held);
  heldOff_ += held;
  cycleEnd_ = sampled + 1;
  return sampled;
}

// After an IN in a copy of the ROM's edge loop that saw no edge: the turns
// to come that would read the same level are done at once (edge_loop.h),
// the time moved on as they would move it (each IN held off as the ULA
// holds it), and the last turn's IN reads the port at its own moment.
void TMachine::SkipEdgeLoopTurns(TTime FrameEnd) {
  const TTime changes = tape_.LevelHoldsUntil(TapeTime(lastIn_));
  const TTime changesAt = changes + playedFrom_ - skipped_;  // in machine time
  const auto skipped = TurnsToSkip(cpu_, memory_, timings_, lastIn_, changesAt, FrameEnd);
  if (!skipped) return;
  clock_ = skipped->Sampled + 1;
  lastIn_ = skipped->Sampled;
  SkipTurns(cpu_, skipped->Turns, In(kEdgeLoopPort, lastIn_));
}

void TMachine::RunFrame() {
  const TTime end = frameStart_ + timings_.Frame;
  bool interrupted = false;
  while (clock_ < end) {
    cycleEnd_ = clock_;
    if (!interrupted && clock_ - frameStart_ < timings_.InterruptLength) {
      if (const int taken = z80ex_int(cpu_)) {
        clock_ += static_cast<TTime>(taken);
        interrupted = true;
        ++interrupts_;
        if (choice_ && choice_->Resetting())
          choice_->Ready(memory_.Screen(), TapeTime(clock_));
        continue;
      }
    }
    if (playing_) WatchForAReset();
    if (playing_ && options_.FlashLoading && FlashLoadHere()) continue;
    clock_ += Step();
    if (readPort_) {
      readPort_ = false;
      if (playing_ && options_.SkipEdgeLoops) SkipEdgeLoopTurns(end);
    }
  }
  frameStart_ = end;
}

// A jump to the ROM's start resets the machine (protections do it on a
// machine they refuse): the ROM tests its memory and starts again, and
// takes its first interrupt when it is ready.
void TMachine::WatchForAReset() {
  if (z80ex_get_reg(cpu_, regPC) == 0 && z80ex_last_op_type(cpu_) == 0 &&
      !choice_->Resetting())
    choice_->Reset(TapeTime(clock_));
}

// Where the processor is about to enter the ROM's loading routine and the
// tape's next block is the ROM's own, puts the block straight into memory
// in the routine's place. (It is entered before its first instruction:
// OpenSE BASIC's opens with DI, Sinclair's with INC D, EX AF,AF', DEC D and
// DI, which together leave the registers the block is loaded by as they
// were.)
bool TMachine::FlashLoadHere() {
  if (z80ex_get_reg(cpu_, regPC) != kLoadingRoutine || z80ex_last_op_type(cpu_) != 0 ||
      !memory_.TapeRomIn())
    return false;
  const TTime now = TapeTime(clock_);
  const auto block = tape_.RomBlockAt(now);
  if (!block) return false;
  choice_->EndOfBurst(memory_.Screen(), now);
  FlashLoad(
      cpu_, *block,
      [this](std::uint16_t Address, std::uint8_t Value) { Write(Address, Value); },
      [this](std::uint16_t Address) { return memory_.Read(Address); });
  flashLoaded_ = true;
  skipped_ += tape_.SkipRomBlock() - now;
  choice_->EndOfBurst(memory_.Screen(), TapeTime(clock_));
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
    choice_.emplace(memory_.Screen(), memory_.Font());
  }
}

TLoaded TMachine::Run() {
  TLoaded loaded;
  std::optional<TTime> endedAt;
  while (clock_ < options_.MostMachineTime) {
    if (options_.Stop && options_.Stop->load(std::memory_order_relaxed)) {
      loaded.Why = "stopped";
      return loaded;
    }
    TypeAndPlay();
    RunFrame();
    if (!playing_) continue;
    const TTime now = TapeTime(clock_);
    tape_.LevelAt(now);  // the tape plays on whether or not it is read
    if (tape_.BlocksBegun() != blocksBegun_) {
      blocksBegun_ = tape_.BlocksBegun();
      choice_->EndOfBurst(memory_.Screen(), now);
    }
    choice_->Frame(memory_.Screen(), now);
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
  loaded.Screen = choice_->Chosen(memory_.Screen(), loaded.TapeTime);
  if (!loaded.Screen)
    loaded.Why = endedAt
                     ? "no loading screen was shown while the tape played"
                     : "no loading screen was shown in " +
                           std::to_string(options_.MostMachineTime / kTStatesPerSecond) +
                           " s of loading";
  return loaded;
}

TLoaded Load(const TBuild& Build, TTapePlayer Tape, const TLoadOptions& Options) {
  auto machine = std::make_unique<TMachine>(Build, std::move(Tape), Options);
  return machine->Run();
}

}  // namespace

TLoaded LoadTape(const TRom& Rom, TTapePlayer Tape, bool FirstIsCode,
                 const TLoadOptions& Options) {
  return Load({TModel::Spectrum48,
               {&Rom.Bytes},
               LoadCommand(Rom.Editor(), FirstIsCode),
               ula::k48K},
              std::move(Tape), Options);
}

TLoaded LoadTapeOn128(const TRoms128& Roms, TTapePlayer Tape,
                      const TLoadOptions& Options) {
  return Load(
      {TModel::Spectrum128, {&Roms.Editor, &Roms.Basic}, MenuTapeLoader(), ula::k128K},
      std::move(Tape), Options);
}

}  // namespace tape_loader
