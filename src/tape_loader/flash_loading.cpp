#include "flash_loading.h"

namespace tape_loader {
namespace {

constexpr std::uint16_t kLdReturn = 0x053F;    // where it ends: border, EI, RET
constexpr std::uint8_t kBitCountStart = 0xB0;  // B as it sets it before each bit

// The flags of CP 1 with A: how the ROM's loading routine ends, its carry
// set only when the checksum came to 0.
std::uint8_t FlagsOfCompareWithOne(std::uint8_t A) {
  const auto result = static_cast<std::uint8_t>(A - 1);
  return static_cast<std::uint8_t>((result & 0x80) | (result == 0 ? 0x40 : 0) |
                                   ((A & 0x0F) == 0 ? 0x10 : 0) | (A == 0x80 ? 0x04 : 0) |
                                   0x02 | (A == 0 ? 0x01 : 0));
}

}  // namespace

// A whole block leaves the registers as the routine leaves them: A and H
// the checksum's sum (0 for success), F as CP 1 leaves it, L the checksum
// byte, B its count for the next bit, DE 0 and IX past the bytes.
void FlashLoad(Z80EX_CONTEXT* Cpu, std::span<const std::uint8_t> Block,
               const TWrite& Write, const TRead& Read) {
  const auto af = z80ex_get_reg(Cpu, regAF);
  const bool loading = af & 1;
  std::uint16_t ix = z80ex_get_reg(Cpu, regIX), de = z80ex_get_reg(Cpu, regDE);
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
        ok = Read(address) == byte;
    }
    ix = static_cast<std::uint16_t>(ix + i);
    de = static_cast<std::uint16_t>(de - i);
    if (ok && 1 + i < Block.size()) {
      const std::uint8_t checksum = Block[1 + i];
      parity ^= checksum;
      afAfter = static_cast<std::uint16_t>(parity << 8 | FlagsOfCompareWithOne(parity));
      const auto bc = z80ex_get_reg(Cpu, regBC);
      z80ex_set_reg(Cpu, regBC,
                    static_cast<Z80EX_WORD>(kBitCountStart << 8 | (bc & 0xFF)));
      z80ex_set_reg(Cpu, regHL, static_cast<Z80EX_WORD>(parity << 8 | checksum));
    }
  }
  z80ex_set_reg(Cpu, regAF, afAfter);
  z80ex_set_reg(Cpu, regIX, ix);
  z80ex_set_reg(Cpu, regDE, de);
  z80ex_set_reg(Cpu, regPC, kLdReturn);
}

}  // namespace tape_loader
