// The machine's ports: the ULA's (even ports: the keyboard and the EAR
// input in, the EAR output and the border out), and on the 128K the
// memory port 0x7FFD and the sound chip's two; every other port reads the
// floating bus.
#pragma once

#include <array>
#include <cstdint>

#include "memory.h"
#include "typing.h"
#include "ula.h"

namespace tape_loader {

class TPorts {
 public:
  TPorts(TModel Model, TMemory& Memory, const ula::TTimings& Timings)
      : model_(Model), memory_(Memory), timings_(Timings) {}

  // What Port reads at When, with Keys held and the tape's level Ear.
  std::uint8_t In(std::uint16_t Port, TTime When, const TTypist::TRows& Keys,
                  bool Ear) const;
  // Writes Value to Port; whether that showed another screen.
  bool Out(std::uint16_t Port, std::uint8_t Value);

 private:
  bool Is128() const { return model_ == TModel::Spectrum128; }

  TModel model_;
  TMemory& memory_;
  const ula::TTimings& timings_;
  bool earOutput_ = false;  // bit 4 of the last write to the ULA's port
  // The sound chip's registers, read back as written; nothing is played.
  std::array<std::uint8_t, 16> soundRegisters_{};
  std::uint8_t soundRegister_ = 0;
};

}  // namespace tape_loader
