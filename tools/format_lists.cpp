// Writes the lists of types and formats that the desktop's files give,
// from the formats' own rows, so that no list is kept by hand:
//   format_lists thumbnailer FILE  the thumbnailer entry (for the
//                                  freedesktop thumbnailers and GNOME's)
//   format_lists kio FILE          the KIO thumbnail plugin's metadata
//   format_lists qt FILE           the Qt image plugin's metadata: its
//                                  keys and their types
//   format_lists viewer all|signed TEMPLATE FILE
//                                  an image viewer's desktop entry for the
//                                  art types it shows, from TEMPLATE: every
//                                  art format's, or those with a signature
//                                  (the viewers that hand Qt no name)
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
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

// The art formats' types, every one's or only the signed formats'.
std::string ArtTypes(bool SignedOnly) {
  std::string types;
  for (const pictures::TFacts& facts : pictures::AllFormats())
    if (!SignedOnly || !facts.Signatures.empty())
      for (const std::string_view type : facts.MimeTypes)
        types += std::string(type) + ";";
  return types;
}

// TEMPLATE's text with its @SCRKIV_ART_TYPES@ replaced by the types.
std::optional<std::string> ViewerEntry(const char* Template, bool SignedOnly) {
  std::ifstream in(Template);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  constexpr std::string_view kPlace = "@SCRKIV_ART_TYPES@";
  const auto at = text.find(kPlace);
  if (at == std::string::npos) return std::nullopt;
  return text.replace(at, kPlace.size(), ArtTypes(SignedOnly));
}

bool Write(const char* Path, const std::string& Text) {
  std::FILE* file = std::fopen(Path, "w");
  if (!file) return false;
  const bool written = std::fputs(Text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc >= 3 ? argv[1] : "";
  std::optional<std::string> text;
  if (which == "thumbnailer" && argc == 3)
    text = ThumbnailerEntry();
  else if (which == "kio" && argc == 3)
    text = KioMetadata();
  else if (which == "qt" && argc == 3)
    text = QtMetadata();
  else if (which == "viewer" && argc == 5 &&
           (argv[2] == std::string_view("all") ||
            argv[2] == std::string_view("signed"))) {
    text = ViewerEntry(argv[3], argv[2] == std::string_view("signed"));
    if (!text) {
      std::fprintf(stderr, "format_lists: %s: no template with the types' place\n",
                   argv[3]);
      return 1;
    }
  } else {
    std::fprintf(stderr,
                 "usage: format_lists thumbnailer|kio|qt FILE\n"
                 "       format_lists viewer all|signed TEMPLATE FILE\n");
    return 2;
  }
  const char* output = argv[argc - 1];
  if (!Write(output, *text)) {
    std::perror(output);
    return 1;
  }
  return 0;
}
