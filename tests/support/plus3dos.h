// Screens as a Spectrum +3 or esxDOS saves them: behind a 128-byte +3DOS
// header, written out here field by field from the format's description,
// and the ways a header can be wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plus3dos {

// What goes into the header; the defaults are a screen saved with
// SAVE "name" SCREEN$. The deltas spoil a field after it is computed.
struct Header {
  std::string signature = "PLUS3DOS";
  std::uint8_t type = 3;     // code
  unsigned load = 16384;     // the screen's memory
  int wholeLengthDelta = 0;  // added to the file's length as stated
  int codeLengthDelta = 0;   // added to the code's length as stated
  int checksumDelta = 0;     // added to the checksum
};

inline void Put(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value,
                int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Code behind a header as described.
inline std::vector<std::uint8_t> Headed(std::span<const std::uint8_t> code,
                                        const Header& header = {}) {
  std::vector<std::uint8_t> bytes(128, 0);
  for (std::size_t i = 0; i < header.signature.size() && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(header.signature[i]);
  bytes[8] = 0x1A;  // soft end of file
  bytes[9] = 1;     // issue
  bytes[10] = 0;    // version
  Put(bytes, 11,
      static_cast<unsigned>(static_cast<int>(128 + code.size()) +
                            header.wholeLengthDelta),
      4);
  bytes[15] = header.type;
  Put(bytes, 16,
      static_cast<unsigned>(static_cast<int>(code.size()) + header.codeLengthDelta), 2);
  Put(bytes, 18, header.load, 2);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += bytes[i];
  bytes[127] =
      static_cast<std::uint8_t>(static_cast<int>(sum % 256) + header.checksumDelta);
  bytes.insert(bytes.end(), code.begin(), code.end());
  return bytes;
}

// Headers that do not make a screen of 6912 bytes of code, each with what
// is wrong; the file (7040 bytes) is too long to be a screen without one.
struct Damaged {
  std::string what;
  Header header;
};
inline const std::vector<Damaged>& DamagedHeaders() {
  static const std::vector<Damaged> damaged = {
      {"wrong checksum", {.checksumDelta = 1}},
      {"a program, not code", {.type = 0}},
      {"loaded elsewhere", {.load = 32768}},
      {"file's length stated wrong", {.wholeLengthDelta = 1}},
      {"code's length stated wrong", {.codeLengthDelta = -1}},
      {"another signature", {.signature = "PLUS3DOT"}},
  };
  return damaged;
}

}  // namespace plus3dos
