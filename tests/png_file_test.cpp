// The thumbnailer's PNG writing: its deflate read back by zlib, its codes'
// lengths, and its PNGs read back by libpng.
#include "png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "deflate.h"
#include "screen_picture.h"
#include "support/png_image.h"
#include "support/screen_formula.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stream inflated by zlib, or why not.
std::string Inflated(const Bytes& stream, Bytes& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "inflateInit";
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::uint8_t buffer[65536];
  int status;
  do {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  } while (status == Z_OK);
  const std::string why = status == Z_STREAM_END ? "" : z.msg ? z.msg : "cut short";
  const bool allRead = z.avail_in == 0;
  inflateEnd(&z);
  return !why.empty() ? why : allRead ? "" : "bytes after the stream";
}

Bytes Repeated(const Bytes& unit, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// Bytes whose frequencies follow the Fibonacci numbers from 1, 2 on (the
// block's end is the other 1), 10944 of them, within one block, and each
// unlike the byte before and the one three before, so that no run forms:
// a Huffman tree over them is 18 levels deep, past deflate's 15 bits.
Bytes FibonacciBytes() {
  std::vector<std::size_t> left = {1, 2};
  while (left.size() < 18) left.push_back(left[left.size() - 1] + left[left.size() - 2]);
  Bytes out;
  const auto allowed = [&](std::size_t symbol) {
    const auto byte = static_cast<std::uint8_t>(symbol * 7);
    return left[symbol] > 0 && (out.empty() || out.back() != byte) &&
           (out.size() < 3 || out[out.size() - 3] != byte);
  };
  // The most frequent byte left each time, as far as the rule allows.
  for (;;) {
    std::size_t best = left.size();
    for (std::size_t symbol = 0; symbol < left.size(); ++symbol)
      if (allowed(symbol) && (best == left.size() || left[symbol] > left[best]))
        best = symbol;
    if (best == left.size()) return out;
    out.push_back(static_cast<std::uint8_t>(best * 7));
    --left[best];
  }
}

// Every kind of input the thumbnails give, and the edges of the blocks and
// the runs: each comes back whole from zlib.
TEST(Deflate, ZlibReadsBackEveryInput) {
  const Bytes random = formula::PseudoRandomBytes(100000, 7);
  struct Row {
    const char* what;
    Bytes data;
  };
  const Row rows[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"two bytes alike", {9, 9}},
      {"a run of the shortest length", {5, 5, 5, 5}},
      {"a long run of zeros", Bytes(100000, 0)},
      {"runs of every length to 300",
       [] {
         Bytes out;
         for (std::size_t length = 1; length <= 300; ++length)
           out.insert(out.end(), length, static_cast<std::uint8_t>(length));
         return out;
       }()},
      {"a pixel repeated", Repeated({10, 200, 30}, 5000)},
      {"pixels repeated in short and long runs",
       [] {
         Bytes out;
         for (std::size_t length = 1; length <= 120; ++length)
           for (std::size_t i = 0; i < length; ++i)
             out.insert(out.end(), {static_cast<std::uint8_t>(length), 1, 2});
         return out;
       }()},
      {"random bytes, several blocks", random},
      {"random bytes, one block's symbols to the byte",
       Bytes(random.begin(), random.begin() + 16384)},
      {"random bytes, one more", Bytes(random.begin(), random.begin() + 16385)},
      {"frequencies that make too deep a tree", FibonacciBytes()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes out;
    EXPECT_EQ(Inflated(thumbnail::ZlibStream(row.data), out), "");
    EXPECT_EQ(out, row.data);
  }
}

// Runs are found: a screen's worth of zeros deflates to a few bytes.
TEST(Deflate, RunsAreShort) {
  EXPECT_LT(thumbnail::ZlibStream(Bytes(6912, 0)).size(), 64u);
  EXPECT_LT(thumbnail::ZlibStream(Repeated({1, 2, 3}, 2304)).size(), 64u);
}

// The Kraft sum of the lengths, in units of 2^-15: 2^15 for a complete code.
std::uint32_t KraftSum(const Bytes& lengths) {
  std::uint32_t sum = 0;
  for (const auto length : lengths)
    if (length > 0) sum += 1u << (15 - length);
  return sum;
}

// The lengths make a complete prefix code within the limit, with a length
// for every symbol that occurs and none for the others; the best code
// where the limit does not bind.
TEST(Deflate, CodeLengthsAreCompleteWithinTheLimit) {
  std::vector<std::uint32_t> fibonacci = {1, 1};
  while (fibonacci.size() < 30)
    fibonacci.push_back(fibonacci[fibonacci.size() - 1] +
                        fibonacci[fibonacci.size() - 2]);
  struct Row {
    const char* what;
    std::vector<std::uint32_t> frequencies;
    int limit;
  };
  const Row rows[] = {
      {"fibonacci, 15 bits", fibonacci, 15},
      {"fibonacci, 7 bits", {fibonacci.begin(), fibonacci.begin() + 19}, 7},
      {"one symbol", {0, 0, 5, 0}, 15},
      {"none", {0, 0, 0}, 7},
      {"gaps", {3, 0, 3, 0, 0, 1, 1, 0, 8}, 15},
      {"all alike", std::vector<std::uint32_t>(286, 4), 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes lengths = thumbnail::CodeLengths(row.frequencies, row.limit);
    ASSERT_EQ(lengths.size(), row.frequencies.size());
    EXPECT_EQ(KraftSum(lengths), 1u << 15);
    EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), row.limit);
    const auto present = std::count_if(row.frequencies.begin(), row.frequencies.end(),
                                       [](std::uint32_t f) { return f > 0; });
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (row.frequencies[symbol] > 0 || present >= 2) {
        EXPECT_EQ(lengths[symbol] > 0, row.frequencies[symbol] > 0)
            << "symbol " << symbol;
      }
    }
  }
  // Huffman's cost for 8, 3, 3, 1, 1: the joined weights 2, 5, 8 and 16.
  const std::vector<std::uint32_t> frequencies = {8, 3, 3, 1, 1};
  const Bytes lengths = thumbnail::CodeLengths(frequencies, 15);
  EXPECT_EQ(
      std::inner_product(frequencies.begin(), frequencies.end(), lengths.begin(), 0u),
      2u + 5 + 8 + 16);
}

// Pictures of one pixel, of random colours, of rows shown twice and of
// enlarged pixel art come back from libpng pixel for pixel.
TEST(PngFile, LibpngReadsBackThePicture) {
  struct Row {
    const char* what;
    int width, height, rowsShown, block;
  };
  const Row rows[] = {{"one pixel", 1, 1, 1, 1},
                      {"random colours", 128, 101, 1, 1},
                      {"rows shown twice", 64, 48, 2, 1},
                      {"pixel art enlarged by 4", 1024, 768, 1, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto picture = screen_picture::Blank(row.width, row.height, row.rowsShown);
    const auto bytes = formula::PseudoRandomBytes(picture.Pixels.size() * 3, 3);
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
      const std::size_t from =
          3 *
          (i / static_cast<std::size_t>(row.width) / static_cast<std::size_t>(row.block) *
               static_cast<std::size_t>(row.width) +
           i % static_cast<std::size_t>(row.width) / static_cast<std::size_t>(row.block));
      picture.Pixels[i] = std::uint32_t{bytes[from]} << 16 |
                          std::uint32_t{bytes[from + 1]} << 8 | bytes[from + 2];
    }
    const Image image = ReadPng(thumbnail::EncodePng(picture));
    ASSERT_EQ(image.width, row.width);
    ASSERT_EQ(image.height, row.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_EQ(image.At(x, y), picture.At(x, y)) << "at " << x << ", " << y;
  }
}

TEST(PngFile, NoPngOfNoPixels) {
  EXPECT_THROW(thumbnail::EncodePng(screen_picture::Blank(0, 0)), std::length_error);
}

}  // namespace
