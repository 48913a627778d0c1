// The pictures of the Spectrum art scene's own formats, beside the plain
// screen: gigascreen (two screens shown in turn), multicolour (an
// attribute for every 8 x 1, 8 x 2 or 8 x 4 strip), MultiArtist's, border
// screens, tricolour, attribute art, Timex hi-res gigascreen and the ZX
// Next's Layer 2. Each format is a pure function
// from a file's bytes to its picture; a file's name says which format it
// is (many have no header, and their lengths are shared), and every length
// and field is checked against the bytes there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screen_picture.h"

namespace pictures {

using screen_picture::TPicture;

// Sixteen colours, 0x00RRGGBB: the eight normal ones, then the eight bright.
using TPalette = std::array<std::uint32_t, 16>;
// The viewer's sixteen colours, which the shipped programs draw in.
TPalette OurPalette();

// A format's reader: a whole file's bytes to its picture in Palette, or
// nothing and why.
using TReader = std::optional<TPicture> (*)(std::span<const std::uint8_t> Bytes,
                                            const TPalette& Palette, std::string& Why);

// Everything known of a format, in one row: the key the image plugins are
// named after, its name for people, its types (RECOIL's names, image/x-
// and the extension), the extensions that name it, its signature if it has
// one, how long its files are and its reader. A format is its row: each
// family's file in formats/ holds its formats' rows beside their readers.
struct TFacts {
  std::string_view Key;
  std::string_view Description;
  std::span<const std::string_view> MimeTypes;
  std::span<const std::string_view> Extensions;
  // Types that other packages give its files, under which the companions
  // are still asked for them (a gigascreen named .img is a disk image to
  // shared-mime-info).
  std::span<const std::string_view> AlsoTypedAs = {};
  // Its signatures, at the file's start, as the type databases know them;
  // with SignedInAnyCase, their letters in any case are its signature too.
  std::span<const std::string_view> Signatures = {};
  bool SignedInAnyCase = false;
  // The lengths its files have; none where its header says how long a
  // file is, which is then up to HeaderSaysUpTo.
  std::span<const std::size_t> Lengths = {};
  std::size_t HeaderSaysUpTo = 0;
  TReader Reader;
};
// Every format's row, the families in their files' order.
std::span<const TFacts> AllFormats();
// The format whose key is Key, if any.
const TFacts* FormatKeyed(std::string_view Key);

// The format a file's name gives (its extension, in any case), if any.
const TFacts* FormatNamed(std::string_view FileName);
// The format an extension (without its dot, in any case) names, if any.
const TFacts* FormatOfExtension(std::string_view Extension);
// The format whose signature a file's first bytes are, if any (MultiArtist,
// .bsp and CHR$ have one, CHR$'s in any case; the others have no header).
const TFacts* FormatSigned(std::span<const std::uint8_t> Head);
// Whether Head starts with one of Format's signatures.
bool HasSignatureOf(const TFacts& Format, std::span<const std::uint8_t> Head);

// The most bytes a file of Format holds: a reader needs no more.
std::size_t LargestFile(const TFacts& Format);
// Whether a file of Size bytes may be of Format, told from its size alone
// (a format of fixed lengths has those alone), before a byte is read.
bool MayHaveSize(const TFacts& Format, std::size_t Size);

// The mean of two 8-bit channel values as the eye sees two frames shown in
// turn: in linear light (each through the sRGB transfer function, the mean,
// back, rounded). 0 and 255 give 188, not 128.
std::uint8_t LinearMean(std::uint8_t A, std::uint8_t B);

// The picture a file of Format holds, in Palette (the Spectrum's sixteen;
// the Next's pictures bring their own), or nothing and why.
std::optional<TPicture> PictureOf(const TFacts& Format,
                                  std::span<const std::uint8_t> Bytes,
                                  const TPalette& Palette, std::string& Why);

}  // namespace pictures
