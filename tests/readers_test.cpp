// The one choice of reader: a file's name, first bytes and size to the
// reader it needs, or why none, before the file is read through.
#include "readers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using containers::TFormat;
// The art formats the cases name, by their rows' keys.
const pictures::TFacts* const Characters = pictures::FormatKeyed("chr");
const pictures::TFacts* const Gigascreen = pictures::FormatKeyed("gsc");
const pictures::TFacts* const MultiArtist = pictures::FormatKeyed("mg");
const pictures::TFacts* const Multicolour1 = pictures::FormatKeyed("mlt");
using readers::TKind;

std::vector<std::uint8_t> Head(std::string_view Text) {
  std::vector<std::uint8_t> head(Text.begin(), Text.end());
  head.resize(readers::kHeadBytes, 0x5A);
  return head;
}

TEST(Readers, OneChoiceForEveryCompanion) {
  const auto screenLike = Head("");
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Head;
    std::size_t Size;
    TKind Kind;
    const pictures::TFacts* Art;
    containers::TFormat Container;
    bool Refused = false;
  } cases[] = {
      // A name says which, whatever the bytes; then a container's
      // signature, its name, an art format's signature; else a screen.
      {"/p/a.scr", screenLike, 6912, TKind::Screen, {}, {}},
      {"/p/A.SCR", Head("ZXTape!\x1a"), 6912, TKind::Screen, {}, {}},
      {"/p/a.scr", Head("PLUS3DOS\x1a"), 128 + 6912, TKind::Screen, {}, {}},
      {"/p/a.mlt", screenLike, 12288, TKind::Art, Multicolour1, {}},
      {".mlt", screenLike, 12288, TKind::Art, Multicolour1, {}},
      {"/p/a.img", screenLike, 13824, TKind::Art, Gigascreen, {}},
      {"/p/a.MG1", Head("MGH\x01\x01"), 19456, TKind::Art, MultiArtist, {}},
      {"/p/a.tzx", Head("ZXTape!\x1a"), 100, TKind::Container, {}, TFormat::Tzx},
      {"/p/a.bin", Head("ZXTape!\x1a"), 100, TKind::Container, {}, TFormat::Tzx},
      {"/p/a.bin", Head("SINCLAIR"), 100, TKind::Container, {}, TFormat::Scl},
      {"/p/a.tap", screenLike, 6912, TKind::Container, {}, TFormat::Tap},
      {"/p/a.tap", Head("MGH\x01\x08"), 14080, TKind::Container, {}, TFormat::Tap},
      {"/p/a.z80", screenLike, 49182, TKind::Container, {}, TFormat::Z80},
      {"/p/picture", Head("MGH\x01\x08"), 14080, TKind::Art, MultiArtist, {}},
      {"/p/picture", Head("ChR$\x01\x01\x09"), 16, TKind::Art, Characters, {}},
      {"/p/picture", screenLike, 6912, TKind::Screen, {}, {}},
      {"/p/x.mlt/picture", screenLike, 6912, TKind::Screen, {}, {}},
      {"", screenLike, 12289, TKind::Screen, {}, {}},
      // Lengths that no file of the reader has are refused unread, with
      // the reader they would have needed.
      {"/p/a.scr", screenLike, 5000, TKind::Screen, {}, {}, true},
      {"/p/a.mlt", screenLike, 12289, TKind::Art, Multicolour1, {}, true},
      {"/p/disk.img", screenLike, 737280, TKind::Art, Gigascreen, {}, true},
      {"/p/a.mg1", Head("MGH\x01\x01"), 14080 + 1, TKind::Art, MultiArtist, {}, true},
      {"/p/a.tap", screenLike, (16 << 20) + 1, TKind::Container, {}, TFormat::Tap, true},
      {"/p/picture", Head("MGH\x01\x08"), 100, TKind::Art, MultiArtist, {}, true},
      {"/p/picture", screenLike, 100, TKind::Screen, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(c.Size) + " bytes");
    const auto reader = readers::ReaderFor(c.Name, c.Head, c.Size);
    EXPECT_EQ(reader.Kind, c.Kind);
    EXPECT_EQ(reader.Refused(), c.Refused) << reader.Why;
    EXPECT_EQ(reader.Why.empty(), !c.Refused);
    if (c.Kind == TKind::Art) {
      EXPECT_EQ(reader.Art, c.Art);
    }
    if (c.Kind == TKind::Container) {
      EXPECT_EQ(reader.Container, c.Container);
    }
  }
}

// Fewer first bytes than there are in a long file (a short file, a pipe
// that has given only a few) still choose; none at all, by name alone.
TEST(Readers, FewOrNoFirstBytes) {
  const std::vector<std::uint8_t> four = {'M', 'G', 'H', 1};
  EXPECT_EQ(readers::ReaderFor("picture", four, 14080).Art, MultiArtist);
  EXPECT_EQ(readers::ReaderFor("picture", {}, 6912).Kind, TKind::Screen);
  EXPECT_EQ(readers::ReaderFor("a.tzx", {}, 10).Container, TFormat::Tzx);
  EXPECT_EQ(readers::ReaderFor("a.tzx", {}, 10).Kind, TKind::Container);
  // The names that choose without the bytes: a screen's and the art's.
  for (const char* name : {"a.scr", "a.MLT", "a.img", "a.mg1", "a.chr$", ".bsp"})
    EXPECT_TRUE(readers::NameChooses(name)) << name;
  for (const char* name : {"a.tap", "a.tzx", "picture", "a.scr/picture", ""})
    EXPECT_FALSE(readers::NameChooses(name)) << name;
}

}  // namespace
