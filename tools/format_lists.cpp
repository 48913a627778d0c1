// Writes the lists of types and formats that the desktop's files give,
// from the formats' own rows, so that no list is kept by hand:
//   format_lists thumbnailer FILE  the thumbnailer entry (for the
//                                  freedesktop thumbnailers and GNOME's)
//   format_lists kio FILE          the KIO thumbnail plugin's metadata
//   format_lists qt FILE           the Qt image plugin's metadata: its
//                                  keys and their types
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "containers.h"
#include "pictures.h"
#include "screen.h"

namespace {

// Every type the thumbnailer is run for: tapes, snapshots and disks, and
// every art format's, with the types others give them.
std::vector<std::string> ThumbnailedTypes() {
  std::vector<std::string> types;
  for (const auto& container : containers::AllFormats())
    types.emplace_back(container.MimeType);
  for (const pictures::TFacts& facts : pictures::AllFormats()) {
    types.insert(types.end(), facts.MimeTypes.begin(), facts.MimeTypes.end());
    types.insert(types.end(), facts.AlsoTypedAs.begin(), facts.AlsoTypedAs.end());
  }
  return types;
}

std::string ThumbnailerEntry() {
  std::string entry =
      "[Thumbnailer Entry]\nTryExec=scrkiv-thumbnailer\n"
      "Exec=scrkiv-thumbnailer -s %s %i %o\nMimeType=" +
      std::string(screen::kMimeType) + ";";
  for (const std::string& type : ThumbnailedTypes()) entry += type + ";";
  return entry + "\n";
}

std::string JsonList(const std::vector<std::string>& Items, std::string_view Indent) {
  std::string list = "[";
  for (std::size_t i = 0; i < Items.size(); ++i)
    list += (i ? ",\n" : "\n") + std::string(Indent) + "    \"" + Items[i] + "\"";
  return list + "\n" + std::string(Indent) + "]";
}

// KIO runs the plugin for every type but the screen's, which its own
// image thumbnailer draws through the Qt plugin.
std::string KioMetadata() {
  return "{\n"
         "    \"CacheThumbnail\": true,\n"
         "    \"KPlugin\": {\n"
         "        \"Description\": \"ZX Spectrum tapes, snapshots and disk images (the "
         "loading or shown screen), and the Spectrum art scene's pictures\",\n"
         "        \"MimeTypes\": " +
         JsonList(ThumbnailedTypes(), "        ") +
         ",\n"
         "        \"Name\": \"ZX Spectrum tapes, snapshots, disks and art\"\n"
         "    }\n"
         "}\n";
}

// Qt is offered the screen and the formats with a signature, which Qt's
// readers can tell from the bytes alone: each of their names a key, with
// its type (a format of fewer types than names gives its last to the rest).
std::string QtMetadata() {
  std::vector<std::string> keys{"scr"}, types{std::string(screen::kMimeType)};
  for (const pictures::TFacts& facts : pictures::AllFormats()) {
    if (facts.Signatures.empty()) continue;
    for (std::size_t i = 0; i < facts.Extensions.size(); ++i) {
      keys.emplace_back(facts.Extensions[i]);
      types.emplace_back(facts.MimeTypes[std::min(i, facts.MimeTypes.size() - 1)]);
    }
  }
  return "{\n  \"Keys\": " + JsonList(keys, "") +
         ",\n  \"MimeTypes\": " + JsonList(types, "") + "\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc == 3 ? argv[1] : "";
  std::string text;
  if (which == "thumbnailer")
    text = ThumbnailerEntry();
  else if (which == "kio")
    text = KioMetadata();
  else if (which == "qt")
    text = QtMetadata();
  else {
    std::fprintf(stderr, "usage: format_lists thumbnailer|kio|qt FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "w");
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fputs(text.c_str(), file) >= 0;
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
