#include "edge_loop.h"

#include <algorithm>
#include <iterator>

namespace tape_loader {
namespace {

// The ROM's edge loop, which loaders copy: INC B; RET Z; LD A,0x7F;
// IN A,(0xFE); RRA; RET NC; XOR C; AND 0x20; JR Z,back to INC B. It waits
// for the EAR level to change, counting in B, 59 T-states a turn.
constexpr std::uint8_t kEdgeLoop[] = {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F,
                                      0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3};
constexpr std::uint16_t kEdgeLoopAfterIn = 6;  // where the code goes on after it
// From the T-state its IN samples the port to the start of the next turn's
// I/O cycle: the IN's last T-state, RRA to JR Z (32), then INC B to the IN's
// operand (23). With the I/O cycle's first three a turn is 59 T-states,
// more where the ULA holds the cycle off.
constexpr TTime kEdgeLoopSampleToNextIo = 56;
constexpr int kEdgeLoopInstructions = 9;

bool AtEdgeLoop(const TMemory& Memory, std::uint16_t Loop) {
  if (Loop > 0xFFFF - sizeof kEdgeLoop || Memory.IsContended(Loop) ||
      Memory.IsContended(static_cast<std::uint16_t>(Loop + sizeof kEdgeLoop - 1)))
    return false;
  for (std::size_t i = 0; i < sizeof kEdgeLoop; ++i)
    if (Memory.Read(static_cast<std::uint16_t>(Loop + i)) != kEdgeLoop[i]) return false;
  return true;
}

}  // namespace

std::optional<TSkippedTurns> TurnsToSkip(Z80EX_CONTEXT* Cpu, const TMemory& Memory,
                                         const ula::TTimings& Timings, TTime LastIn,
                                         TTime LevelChanges, TTime FrameEnd) {
  const std::uint16_t pc = z80ex_get_reg(Cpu, regPC);
  if (!AtEdgeLoop(Memory, static_cast<std::uint16_t>(pc - kEdgeLoopAfterIn)) ||
      z80ex_get_reg(Cpu, regIFF1))
    return std::nullopt;
  const auto af = z80ex_get_reg(Cpu, regAF), bc = z80ex_get_reg(Cpu, regBC);
  const unsigned a = af >> 8, b = bc >> 8, c = bc & 0xFF;
  const bool edge = ((a >> 1) ^ c) & 0x20;
  const bool space = !(a & 1);  // the loop's RET NC: BREAK pressed
  if (edge || space || LevelChanges <= LastIn) return std::nullopt;
  const bool contended = Memory.IsContended(kEdgeLoopPort);
  TSkippedTurns skipped{0, LastIn};
  while (skipped.Turns < 255 - b) {
    const TTime next = ula::PortSampled(
        kEdgeLoopPort, skipped.Sampled + kEdgeLoopSampleToNextIo, contended, Timings);
    if (next + 1 > FrameEnd) break;
    skipped.Sampled = next;
    ++skipped.Turns;
    if (skipped.Sampled >= LevelChanges) break;
  }
  if (skipped.Turns == 0) return std::nullopt;
  return skipped;
}

void SkipTurns(Z80EX_CONTEXT* Cpu, TTime Turns, std::uint8_t PortValue) {
  const auto af = z80ex_get_reg(Cpu, regAF), bc = z80ex_get_reg(Cpu, regBC);
  const auto r = z80ex_get_reg(Cpu, regR);
  z80ex_set_reg(
      Cpu, regR,
      static_cast<Z80EX_WORD>((r & 0x80) | ((r + Turns * kEdgeLoopInstructions) & 0x7F)));
  z80ex_set_reg(Cpu, regBC,
                static_cast<Z80EX_WORD>(((bc >> 8) + Turns) << 8 | (bc & 0xFF)));
  z80ex_set_reg(Cpu, regAF, static_cast<Z80EX_WORD>(PortValue << 8 | (af & 0xFF)));
}

}  // namespace tape_loader
