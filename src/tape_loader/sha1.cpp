/*
 * Computes a SHA-1 digest in one call, keeping nothing between calls. Sha1 passes the input's
 * whole 64-byte blocks to Compress in order, since each block starts from the TState the one
 * before it left. What remains is padded in a local buffer and compressed last, and HexOf turns
 * the finished digest into text.
 */
#include "sha1.h"

#include <bit>

namespace tape_loader {
namespace {

constexpr std::size_t kBlockBytes = 64;

struct TState {
  std::array<std::uint32_t, 5> H{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                 0xC3D2E1F0};
};

std::uint32_t BigEndianWord(std::span<const std::uint8_t, kBlockBytes> Block,
                            std::size_t I) {
  // Widened before the shift: a byte of 0x80 or more moved up 24 bits would not fit a signed int.
  return std::uint32_t{Block[4 * I]} << 24 | std::uint32_t{Block[4 * I + 1]} << 16 |
         std::uint32_t{Block[4 * I + 2]} << 8 | Block[4 * I + 3];
}

// One 64-byte block into the state (FIPS 180-4, 6.1.2).
void Compress(TState& State, std::span<const std::uint8_t, kBlockBytes> Block) {
  std::array<std::uint32_t, 80> w{};
  for (std::size_t i = 0; i < 16; ++i) w[i] = BigEndianWord(Block, i);
  for (std::size_t i = 16; i < 80; ++i)
    w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  // Copies, not references: State.H must keep its old values for the sum after the rounds.
  auto [a, b, c, d, e] = State.H;
  for (std::size_t i = 0; i < 80; ++i) {
    std::uint32_t f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // Taken before the registers move along, as it needs the old a and e; sums wrap modulo 2^32.
    const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = next;
  }
  const std::array<std::uint32_t, 5> added{a, b, c, d, e};
  for (std::size_t i = 0; i < 5; ++i) State.H[i] += added[i];
}

}  // namespace

TSha1 Sha1(std::span<const std::uint8_t> Bytes) {
  TState state;
  std::size_t whole = Bytes.size() / kBlockBytes * kBlockBytes;
  for (std::size_t at = 0; at < whole; at += kBlockBytes)
    Compress(state, Bytes.subspan(at).first<kBlockBytes>());
  // The rest, a 1 bit, zeros, and the length in bits, in one or two blocks.
  std::array<std::uint8_t, 2 * kBlockBytes> tail{};
  const std::size_t rest = Bytes.size() - whole;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = Bytes[whole + i];
  tail[rest] = 0x80;
  // The 9 is the 0x80 byte and eight length bytes: a rest of 55 fills one block exactly, 56 needs
  // two.
  const std::size_t tailBytes = rest + 9 <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
  const std::uint64_t bits = static_cast<std::uint64_t>(Bytes.size()) * 8;
  for (std::size_t i = 0; i < 8; ++i)
    tail[tailBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t at = 0; at < tailBytes; at += kBlockBytes)
    Compress(state, std::span(tail).subspan(at).first<kBlockBytes>());
  TSha1 digest{};
  // Highest byte first: i = 5 takes bits 16 to 23 of H[1].
  for (std::size_t i = 0; i < 20; ++i)
    digest[i] = static_cast<std::uint8_t>(state.H[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string HexOf(const TSha1& Digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : Digest) {
    // The high half goes first, and a zero half still gives a digit: 0x0a becomes "0a".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

}  // namespace tape_loader
