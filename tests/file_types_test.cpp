// Which files the desktop types as ours: every Spectrum file, made here or
// from the corpus, gets its type, and no file of another kind that shares a
// name with ours does (man pages, playlists, other machines' tapes, disks
// and snapshots, Quake's maps, text). Typed the ways file managers type
// them: through GIO, and through each Qt's QMimeDatabase. Each time with
// the system's MIME database and our package, with and without the Fuse
// emulator's types and Kdenlive's (which bring MLT's playlist type): each
// claims names of ours, and installing or removing either must leave both
// sides' types right.
#include "support/file_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/art_files.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Typer {
  std::string name, program;
};

// Qt's readers are missing where no Qt was built (the build treats Qt as
// optional).
const std::vector<Typer> kTypers = {
    {"GIO", SCRKIV_GIO_TYPE},
#ifdef SCRKIV_QT5_READ
    {"Qt5", std::string(SCRKIV_QT5_READ) + " --type"},
#endif
#ifdef SCRKIV_QT6_READ
    {"Qt6", std::string(SCRKIV_QT6_READ) + " --type"},
#endif
};

// The types declared as ZX Spectrum files, read from our package's own
// file: every type whose comment names the machine.
std::set<std::string> OurTypes() {
  std::ifstream in(SCRKIV_TYPES_XML);
  const std::string xml{std::istreambuf_iterator<char>(in), {}};
  const std::regex declared(R"re(<mime-type type="([^"]+)">\s*<comment>ZX Spectrum)re");
  std::set<std::string> types;
  for (std::sregex_iterator it(xml.begin(), xml.end(), declared), end; it != end; ++it)
    types.insert((*it)[1]);
  return types;
}

struct Expected {
  std::string path, type;  // a type, "A|B", or types::kNotOurs
};

// The type each file gets from one typer, against one database. The files
// are many (the system's man pages), so their names go through xargs.
std::vector<std::string> TypesOf(const Typer& typer, const std::string& database,
                                 const TempDir& home,
                                 const std::vector<Expected>& files) {
  const std::string list = (home.path() / "files").string();
  {
    std::ofstream out(list);
    for (const Expected& file : files) out << file.path << '\n';
  }
  return OutputLines("XDG_DATA_HOME=" + Quoted(home.path().string()) +
                     " XDG_DATA_DIRS=" + Quoted(database) + " xargs -d '\\n' " +
                     typer.program + " < " + Quoted(list));
}

// Any of an art format's types.
std::string AnyTypeOf(const pictures::TFacts& Format) {
  std::string types;
  for (const std::string_view type : Format.MimeTypes)
    types += (types.empty() ? "" : "|") + std::string(type);
  return types;
}

// The made files: Spectrum files of every kind, the companions' made file
// of every art format (so that a format's row without its type here is
// seen), and the lookalikes.
std::vector<Expected> MadeFiles(const TempDir& dir) {
  std::vector<Expected> files;
  for (const art::File& file : art::OneOfEach())
    files.push_back(
        {dir.Write("made-" + file.name, file.bytes), AnyTypeOf(*file.format)});
  for (const types::Case& file : types::Cases())
    if (file.screen)
      files.push_back({dir.Write(file.name, file.bytes), types::kScreenType});
  for (const auto& table :
       {types::ContainerCases(), types::ArtCases(), types::Lookalikes()})
    for (const types::ContainerCase& file : table)
      files.push_back({dir.Write(file.name, file.bytes),
                       file.type.empty() ? "text/plain" : file.type});
  return files;
}

// The system's own section-3 man pages, uncompressed as a user's source
// tree or a man page's author has them.
std::vector<Expected> SystemManPages(const TempDir& dir) {
  const fs::path pages = "/usr/share/man/man3";
  std::vector<Expected> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(pages, error)) {
    const std::string name = entry.path().filename();
    if (!name.ends_with(".3.gz")) continue;
    const std::string page =
        dir.path().string() + "/man3-" + name.substr(0, name.size() - 3);
    if (std::system(
            ("gzip -dc " + Quoted(entry.path()) + " > " + Quoted(page)).c_str()) == 0)
      files.push_back({page, "application/x-troff-man"});
  }
  return files;
}

// The corpus's files named as ours, each with the type its name and
// signature give, but for the files of other kinds in it.
std::vector<Expected> CorpusFiles(const fs::path& corpus,
                                  const std::set<std::string>& ours) {
  const std::map<std::string, std::string> byName = {
      {"scr", types::kScreenType},
      {"tap", "application/x-spectrum-tap"},
      {"tzx", "application/x-spectrum-tzx"},
      {"pzx", "application/x-spectrum-pzx"},
      {"sna", "application/x-spectrum-sna"},
      {"z80", "application/x-spectrum-z80"},
      {"szx", "application/x-spectrum-szx"},
      {"trd", "application/x-spectrum-trd"},
      {"scl", "application/x-spectrum-scl"},
      {"dsk", "application/x-spectrum-dsk"},
      {"chr$", "image/x-ch$"},
      {"53c", "image/x-atr"},
      {"img", types::kDiskImage},  // a gigascreen, typed by its name as a disk
  };
  // Other kinds, by the corpus's own account of them. A CPC's data disk
  // stays a DSK: both machines' disks are that one format.
  const std::map<std::string, std::string> otherKinds = {
      {"zesarux-extras-acevaders.tap", "application/x-jupiter-ace-tape"},
      {"cpcrogue-cpcrogue.sna", "application/x-amstrad-cpc-snapshot"},
      {"rustzx-zexall.z80", "text/plain"},             // an assembler's source
      {"tuning-library-12-intune.scl", "text/plain"},  // a Scala scale
      // An executable, by each release's name for one.
      {"screensaver-ScreenSaver.scr",
       "application/x-ms-dos-executable|application/x-msdownload|"
       "application/vnd.microsoft.portable-executable"},
  };
  std::vector<Expected> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename();
    std::string suffix = entry.path().extension();
    if (suffix.empty()) continue;
    suffix.erase(0, 1);
    for (char& c : suffix)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "png" || suffix == "md" || suffix == "tsv" || suffix == "txt") continue;
    std::string type = "image/x-" + suffix;
    if (const auto named = byName.find(suffix); named != byName.end())
      type = named->second;
    else if (!ours.contains(type))
      continue;  // a format the thumbnailer does not draw
    if (const auto other = otherKinds.find(name); other != otherKinds.end())
      type = other->second;
    files.push_back({entry.path(), type});
  }
  return files;
}

bool Matches(const std::string& type, const std::string& expected,
             const std::set<std::string>& ours) {
  if (expected == types::kNotOurs) return !ours.contains(type);
  return types::IsOneOf(type, expected);
}

class FileTypes : public testing::TestWithParam<const char*> {};

TEST_P(FileTypes, OursAreOursAndOthersStayWhatTheyAre) {
  const std::string database = std::string(SCRKIV_TYPES_DIR) + "/types-" + GetParam();
  const auto ours = OurTypes();
  ASSERT_GT(ours.size(), 20u) << "our package's types, read from " << SCRKIV_TYPES_XML;
  TempDir dir, home;
  auto files = MadeFiles(dir);
  const auto pages = SystemManPages(dir);
  if (pages.empty()) std::cout << "no section-3 man pages here: the made ones only\n";
  files.insert(files.end(), pages.begin(), pages.end());
  const fs::path corpus = fs::path(SCRKIV_SHARED_DIR) / "corpus";
  if (fs::is_directory(corpus)) {
    const auto real = CorpusFiles(corpus, ours);
    files.insert(files.end(), real.begin(), real.end());
  } else {
    std::cout << "../shared/corpus is absent: made files only\n";
  }
  for (const Typer& typer : kTypers) {
    SCOPED_TRACE(typer.name);
    const auto got = TypesOf(typer, database, home, files);
    ASSERT_EQ(got.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_TRUE(Matches(got[i], files[i].type, ours))
          << files[i].path << " is " << got[i] << ", not " << files[i].type;
  }
}

// Our package alone, beside Fuse's types, beside Kdenlive's, and beside both.
INSTANTIATE_TEST_SUITE_P(Installed, FileTypes,
                         testing::Values("alone", "fuse", "kdenlive", "both"));

}  // namespace
