/*
 * The first match among name, container and art signature settles the kind; the size never alters
 * that choice but only fills in Why, so a refused reader still says which kind it was.
 */
#include "readers.h"

#include "screen.h"

namespace readers {
namespace {

std::string Bytes(std::size_t Size) { return " (" + std::to_string(Size) + " bytes)"; }

TReader Screen(std::size_t Size) {
  TReader reader{TKind::Screen, nullptr, {}, {}};
  if (!screen::MayHoldAScreen(Size)) reader.Why = "not a screen file" + Bytes(Size);
  return reader;
}

TReader Art(const pictures::TFacts& Format, std::size_t Size) {
  // The reader keeps Format's address, so Format must outlive it.
  TReader reader{TKind::Art, &Format, {}, {}};
  if (!pictures::MayHaveSize(Format, Size))
    reader.Why = "not of a length its format has" + Bytes(Size);
  return reader;
}

TReader Container(containers::TFormat Format, std::size_t Size) {
  TReader reader{TKind::Container, nullptr, Format, {}};
  // A file of exactly kLargestContainer bytes still passes.
  if (Size > containers::kLargestContainer)
    reader.Why = "larger than any tape, snapshot or disk image" + Bytes(Size);
  return reader;
}

}  // namespace

bool NamedAsAScreen(std::string_view Name) {
  return containers::ExtensionOf(Name) == "scr";
}

bool NameChooses(std::string_view Name) {
  // Containers don't count here, because FormatOf is given the first bytes as well as the name.
  return NamedAsAScreen(Name) || pictures::FormatNamed(Name);
}

TReader ReaderFor(std::string_view Name, std::span<const std::uint8_t> Head,
                  std::size_t Size) {
  if (NamedAsAScreen(Name)) return Screen(Size);
  if (const auto* art = pictures::FormatNamed(Name)) return Art(*art, Size);
  if (const auto container = containers::FormatOf(Name, Head))
    return Container(*container, Size);
  if (const auto* art = pictures::FormatSigned(Head)) return Art(*art, Size);
  // Bytes that nothing above recognised end here, so only Screen's length check can refuse them.
  return Screen(Size);
}

}  // namespace readers
