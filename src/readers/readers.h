// Which reader a file needs, from what every companion knows before it
// reads the file through: its name, its first bytes and its size. One
// answer for the thumbnailer, the Qt plugin and whatever comes next, so
// that a file is the same thing to each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "containers.h"
#include "pictures.h"

namespace readers {

// As many of a file's first bytes as the choice looks at: enough for every
// container's and art format's signature.
inline constexpr std::size_t kHeadBytes = 32;

enum class TKind {
  Screen,     // a screen file: its length says the layout, or a +3DOS header does
  Art,        // one of the art scene's formats: Art says which
  Container,  // a tape, snapshot or disk image, which holds a screen
};

// The reader, and, where the file cannot be what it needs, why not.
struct TReader {
  TKind Kind;
  const pictures::TFacts* Art = nullptr;
  containers::TFormat Container{};
  std::string Why;
  bool Refused() const { return !Why.empty(); }
};

// The reader for a file called Name (a path, a file name, or only ".key"
// where a program names the format), whose first bytes are Head (up to
// kHeadBytes of them) and which is Size bytes long. A file named .scr is a
// screen file whatever its bytes; one named as an art format is that
// format's; any other is a tape, snapshot or disk image by its signature or
// its name, then an art format by its signature, then a screen. A file of a
// length its reader never takes is refused here, unread, with the reader
// it would have needed.
TReader ReaderFor(std::string_view Name, std::span<const std::uint8_t> Head,
                  std::size_t Size);

// Whether Name is a screen file's (*.scr, in any case).
bool NamedAsAScreen(std::string_view Name);

// Whether Name alone chooses the reader (.scr and the art formats' names),
// so that a file of a length its reader never takes is refused with not a
// byte read: ReaderFor needs no first bytes for it.
bool NameChooses(std::string_view Name);

}  // namespace readers
