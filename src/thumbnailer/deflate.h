// Deflate for the thumbnails' PNGs: runs of a repeated byte or a repeated
// pixel, and Huffman codes made for each block. A thumbnail's rows, filtered
// against the row above, are mostly such runs; a general compressor's search
// for earlier matches finds little more in them, and its window and hash
// cost more memory than the thumbnail itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace thumbnail {

// Data as a zlib stream (RFC 1950 around RFC 1951), that any inflater
// reads back as Data.
std::vector<std::uint8_t> ZlibStream(std::span<const std::uint8_t> Data);

// Appends Value's four bytes, the highest first, as zlib and PNG store
// their numbers.
void PutBigEndian(std::vector<std::uint8_t>& Out, std::uint32_t Value);

// The lengths of a Huffman code for symbols of these frequencies, none
// longer than Limit bits: 0 for a symbol that never occurs. Where fewer
// than two symbols occur, the code is still complete, as inflaters ask:
// a lone symbol, or none, is coded with another of one bit each.
std::vector<std::uint8_t> CodeLengths(std::span<const std::uint32_t> Frequencies,
                                      int Limit);

}  // namespace thumbnail
