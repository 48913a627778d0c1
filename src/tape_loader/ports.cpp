#include "ports.h"

namespace tape_loader {
namespace {

// How the 128K decodes its ports: the memory port by A15 and A1 low, the
// sound chip's register port by A15, A14 high and A1 low, its data port by
// A15 high, A14 and A1 low.
bool IsMemoryPort(std::uint16_t Port) { return (Port & 0x8002) == 0; }
bool IsSoundRegisterPort(std::uint16_t Port) { return (Port & 0xC002) == 0xC000; }
bool IsSoundDataPort(std::uint16_t Port) { return (Port & 0xC002) == 0x8000; }

}  // namespace

// The ULA answers even ports: the keyboard's half-rows that the address
// selects, and in bit 6 the EAR input, which on this issue of the board
// also shows the EAR output (bit 4 of the last write), as Fuse has it.
std::uint8_t TPorts::In(std::uint16_t Port, TTime When, const TTypist::TRows& Keys,
                        bool Ear) const {
  if (!(Port & 1)) {
    std::uint8_t keys = 0x1F;
    for (std::size_t row = 0; row < 8; ++row)
      if (!(Port >> (8 + row) & 1)) keys &= Keys[row];
    const bool ear = Ear != earOutput_;
    return static_cast<std::uint8_t>(0xA0 | keys | (ear ? 0x40 : 0));
  }
  if (Is128() && IsSoundRegisterPort(Port)) return soundRegisters_[soundRegister_];
  return ula::FloatingBus(When, memory_.Screen(), timings_);
}

bool TPorts::Out(std::uint16_t Port, std::uint8_t Value) {
  if (!(Port & 1)) earOutput_ = Value & 0x10;
  if (!Is128()) return false;
  if (IsSoundRegisterPort(Port)) soundRegister_ = Value & 0x0F;
  if (IsSoundDataPort(Port)) soundRegisters_[soundRegister_] = Value;
  return IsMemoryPort(Port) && memory_.Page(Value);
}

}  // namespace tape_loader
