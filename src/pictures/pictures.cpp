/*
 * Joins the families' format rows into one table, finds rows in it and passes a file's bytes to
 * the reader that a row holds. A caller gets a row by key, file name, extension or leading bytes,
 * may test a size against it, then gives it to PictureOf. The lookups by key, extension and
 * signature scan from the start and take the first match, so table order settles ties. The table
 * never changes once built, so the row pointers handed out stay good until the program exits.
 */
#include "pictures.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "format_families.h"

namespace pictures {
namespace {

// Every family's rows, one after another; made once, on first use.
const std::vector<TFacts>& Rows() {
  // The rows are copied, but their spans and string views still point at the families' own arrays,
  // which must outlive this table.
  static const std::vector<TFacts> rows = [] {
    std::vector<TFacts> all;
    for (const std::span<const TFacts> family : FamilyRows())
      all.insert(all.end(), family.begin(), family.end());
    return all;
  }();
  return rows;
}

std::uint8_t Folded(std::uint8_t Byte, bool AnyCase) {
  return AnyCase ? static_cast<std::uint8_t>(std::tolower(Byte)) : Byte;
}

bool StartsWith(std::span<const std::uint8_t> Head, std::string_view Signature,
                bool AnyCase) {
  // The length test comes first, as std::equal would otherwise read past the end of a short Head.
  return Head.size() >= Signature.size() &&
         std::equal(Signature.begin(), Signature.end(), Head.begin(),
                    [AnyCase](char a, std::uint8_t b) {
                      return Folded(static_cast<std::uint8_t>(a), AnyCase) ==
                             Folded(b, AnyCase);
                    });
}

std::string Lower(std::string_view Text) {
  std::string lower(Text);
  // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
  // char may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

TPalette OurPalette() {
  TPalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = screen_picture::StandardColour(static_cast<unsigned>(i));
  return palette;
}

const TFacts* FormatKeyed(std::string_view Key) {
  for (const TFacts& facts : Rows())
    if (facts.Key == Key) return &facts;
  return nullptr;
}

const TFacts* FormatNamed(std::string_view FileName) {
  const auto dot = FileName.rfind('.');
  const auto slash = FileName.rfind('/');
  // A dot before the last slash belongs to a directory: in "a.b/c" the dot is at 1 and the slash
  // at 3, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return nullptr;
  return FormatOfExtension(FileName.substr(dot + 1));
}

const TFacts* FormatOfExtension(std::string_view Extension) {
  // Only the argument is lowered, so a row's extensions must be in lower case to be found.
  const std::string extension = Lower(Extension);
  for (const TFacts& facts : Rows())
    for (const std::string_view name : facts.Extensions)
      if (extension == name) return &facts;
  return nullptr;
}

const TFacts* FormatSigned(std::span<const std::uint8_t> Head) {
  for (const TFacts& facts : Rows())
    if (HasSignatureOf(facts, Head)) return &facts;
  return nullptr;
}

bool HasSignatureOf(const TFacts& Format, std::span<const std::uint8_t> Head) {
  // A format with no signatures gives false here, so FormatSigned passes over it.
  return std::ranges::any_of(Format.Signatures, [&](std::string_view Signature) {
    return StartsWith(Head, Signature, Format.SignedInAnyCase);
  });
}

std::span<const TFacts> AllFormats() { return Rows(); }

std::size_t LargestFile(const TFacts& Format) {
  if (Format.Lengths.empty()) return Format.HeaderSaysUpTo;
  // Lengths is not empty here, which the dereference needs; 49152 and 49664 would give 49664.
  return *std::ranges::max_element(Format.Lengths);
}

bool MayHaveSize(const TFacts& Format, std::size_t Size) {
  // Only an upper bound, so even a size of 0 passes and the reader must still check the header.
  if (Format.Lengths.empty()) return Size <= Format.HeaderSaysUpTo;
  return std::ranges::find(Format.Lengths, Size) != Format.Lengths.end();
}

std::optional<TPicture> PictureOf(const TFacts& Format,
                                  std::span<const std::uint8_t> Bytes,
                                  const TPalette& Palette, std::string& Why) {
  // Neither size nor signature is tested on the way, so each reader must check its own bytes.
  return Format.Reader(Bytes, Palette, Why);
}

}  // namespace pictures
