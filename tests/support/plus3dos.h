// Screens as a Spectrum +3 or esxDOS saves them: behind a 128-byte +3DOS
// header, written out here field by field from the format's description,
// and the ways a header can be wrong.
#pragma once

#include <cstdint>
#include <cstring>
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

// Whether a file starts with the +3DOS signature: "PLUS3DOS", then 0x1A.
inline bool Signed(std::span<const std::uint8_t> file) {
  return file.size() >= 9 && std::memcmp(file.data(), "PLUS3DOS\x1a", 9) == 0;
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

// Files behind headers that do not make a screen, each with what is wrong.
// Most hold 6912 bytes of code (7040 in all, too long to be a screen
// without a header); some are of a screen's length in all, where a file
// with the signature must still be refused rather than drawn header and all.
struct Damaged {
  std::string what;
  Header header;
  std::size_t codeBytes = 6912;  // taken from the start of the code given
  std::size_t fileBytes = 0;     // the file cut to this length; 0: whole

  std::vector<std::uint8_t> File(std::span<const std::uint8_t> code) const {
    auto bytes = Headed(code.first(codeBytes), header);
    if (fileBytes) bytes.resize(fileBytes);
    return bytes;
  }
};
inline const std::vector<Damaged>& DamagedHeaders() {
  static const std::vector<Damaged> damaged = {
      {"wrong checksum", {.checksumDelta = 1}},
      {"a program, not code", {.type = 0}},
      {"loaded elsewhere", {.load = 32768}},
      {"file's length stated wrong", {.wholeLengthDelta = 1}},
      {"code's length stated wrong", {.codeLengthDelta = -1}},
      {"another signature", {.signature = "PLUS3DOT"}},
      {"6144-byte save, wrong checksum (6272 bytes)", {.checksumDelta = 1}, 6144},
      {"6144-byte save loaded elsewhere (6272 bytes)", {.load = 32768}, 6144},
      {"too little code for a screen (6271 bytes)", {}, 6143},
      {"cut short (6500 bytes)", {}, 6912, 6500},
      {"cut to a bitmap's length (6144 bytes)", {}, 6912, 6144},
  };
  return damaged;
}

}  // namespace plus3dos
