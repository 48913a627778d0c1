// Writes the container fuzzers' seeds into a folder: a small file of each
// format, made by the tests' writers, behind the byte that picks how each
// fuzzer reads it.
#include <algorithm>
#include <fstream>
#include <string>

#include "pictures.h"
#include "support/art_files.h"
#include "support/containers_made.h"
#include "support/loading_tapes.h"
#include "support/plus3dos.h"

namespace {

using made::Bytes;

void Seed(const std::string& Folder, const std::string& Name, std::uint8_t Mode,
          const Bytes& File, std::size_t Skip = 0) {
  std::ofstream out(Folder + "/" + Name, std::ios::binary);
  out.put(static_cast<char>(Mode));
  out.write(reinterpret_cast<const char*>(File.data() + Skip),
            static_cast<std::streamsize>(File.size() - Skip));
}

Bytes Screen() {
  Bytes screen(6912);
  for (std::size_t i = 0; i < screen.size(); ++i)
    screen[i] = static_cast<std::uint8_t>(i * 7);
  return screen;
}

}  // namespace

// The tape loader's seeds: tapes for the pulse generator (the byte 0 for
// TZX, 1 for PZX, then what follows the signature) and code for the machine.
int LoaderSeeds(const std::string& Edges, const std::string& Machine) {
  for (const auto& tape : loading::LoadingTapes())
    if (tape.Name.ends_with(".tzx")) Seed(Edges, tape.Name, 0, tape.File, 10);
  // Tapes with a hardware block that says they refuse a 48K.
  for (const auto& tape : loading::RomTapes())
    if (tape.Name.ends_with(".tzx")) Seed(Edges, tape.Name, 0, tape.File, 10);
  // A block in each way a tape stores it, after a standard block.
  for (const auto stored : loading::kEveryStorage)
    Seed(Edges, "stored-" + loading::NameOf(stored), 0,
         loading::ScreenInHalvesStored(loading::Picture(2), stored, 1), 10);
  // A CSW recording (0x18) of four pulses, packed by zlib, then
  // generalized data (0x19): two pilot symbols in two runs, a data stream
  // of three one-bit symbols.
  Bytes csw{0x18, 0, 0, 0, 0, 0, 0, 0xE0, 0x67, 0x35, 2, 4, 0, 0, 0};  // 3500000 a second
  made::Append(csw, made::Deflate({10, 20, 0, 0x10, 0x27, 0, 0, 3}));
  csw[1] = static_cast<std::uint8_t>(csw.size() - 5);
  const Bytes symbols = {0x19, 41, 0, 0, 0,    0, 0,    2, 0, 0,    0, 2,    2, 3,   0, 0,
                         0,    2,  2, 0, 0xF4, 1, 0,    0, 0, 0x2C, 1, 0x90, 1, 0,   3, 0,
                         1,    1,  0, 0, 0xC8, 0, 0xC8, 0, 2, 100,  0, 0,    0, 0x40};
  Seed(Edges, "csw-and-symbols", 0, made::Tzx({csw, symbols}), 10);
  const Bytes screen = loading::Picture(1);
  Seed(Edges, "pzx", 1,
       made::Pzx({made::Header(3, "screen", 6912, 16384), made::Data(screen)}), 10);
  // Each piece of code three times, behind the byte that picks the
  // machine: 0 for OpenSE BASIC's 48K, 1 for Sinclair's, 2 for the 128K.
  const auto seedCode = [&](const std::string& name, const Bytes& code) {
    for (const int rom : {0, 1, 2}) {
      std::ofstream out(Machine + "/" + name + "-" + std::to_string(rom),
                        std::ios::binary);
      out.put(static_cast<char>(rom));
      out.write(reinterpret_cast<const char*>(code.data()),
                static_cast<std::streamsize>(code.size()));
    }
  };
  seedCode("halt", {0xFB, 0x76, 0x18, 0xFD});                         // EI; HALT; JR back
  seedCode("copy-itself", {0x21, 0x00, 0x80, 0x11, 0x00, 0x40, 0x01,  // LDIR of 32768
                           0x00, 0x1B, 0xED, 0xB0, 0xC9});  // to the screen; RET
  seedCode("load-bytes",
           {0xDD, 0x21, 0x00, 0x40, 0x11, 0x00, 0x1B, 0x3E, 0xFF, 0x37, 0xCD, 0x56, 0x05,
            0xC9});  // the ROM's loading routine, for a screen
  // The 128K's memory port: bank 7 paged in and filled, then shown.
  Bytes shadow = loading::Page(loading::kRom1 | 7);
  made::Append(shadow,
               Bytes{0x21, 0x00, 0xC0, 0x11, 0x01, 0xC0, 0x01, 0xFF, 0x1A,  // a fill
                     0x36, 0x55, 0xED, 0xB0});
  made::Append(shadow, loading::Page(loading::kRom1 | loading::kShadowScreen | 7));
  made::Append(shadow, Bytes{0xC9});  // RET
  seedCode("shadow-screen", shadow);
  return 0;
}

// The art formats' seeds: the tests' made file of each format and ZX-Art's
// examples where they are, each behind the byte that picks its format (its
// row's place).
int PictureSeeds(const std::string& Folder, const std::string& Examples) {
  const auto rows = pictures::AllFormats();
  for (const art::File& file :
       art::WithZxArtsExamples(Examples, [](auto&) { return true; })) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& Row) { return &Row == file.format; });
    Seed(Folder, file.name, static_cast<std::uint8_t>(row - rows.begin()), file.bytes);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--edges")
    return LoaderSeeds(argv[2], argv[4]);
  if (argc == 4 && std::string(argv[1]) == "--pictures")
    return PictureSeeds(argv[2], argv[3]);
  if (argc != 4) return 2;
  const std::string tapes = argv[1], snapshots = argv[2], disks = argv[3];
  const Bytes screen = Screen();
  const std::vector<Bytes> blocks = {
      made::Header(0, "loader", 20, 10), made::Data(Bytes(20, 1)),
      made::Header(3, "screen", 6912, 16384), made::Data(screen)};
  Seed(tapes, "tap", 0, made::Tap(blocks));
  std::vector<Bytes> tzx = {made::Text("tape"), made::ScreenInfo(screen)};
  for (const auto& block : blocks) tzx.push_back(made::Turbo(block));
  tzx.push_back(made::PureData(made::Data(screen)));
  Seed(tapes, "tzx", 1, made::Tzx(tzx), 10);
  Seed(tapes, "pzx", 2, made::Pzx(blocks), 10);
  Seed(tapes, "written", 3, screen);

  made::Memory memory(1);
  memory.Show(5, screen);
  Seed(snapshots, "sna48", 0, made::Sna48K(memory));
  Seed(snapshots, "sna128", 0, made::Sna128K(memory, 0x0F));
  Seed(snapshots, "z80v1", 0, made::Z80Version1(memory, true));
  Seed(snapshots, "z80v3", 1, made::Z80Pages(memory, 3, 14, false, 0, 0x16, true),
       30 + 2 + 54);
  Seed(snapshots, "szx", 2,
       made::Szx(memory, {.machine = 2,
                          .port7ffd = 8,
                          .packed = true,
                          .portFF = 2,
                          .palette = Bytes(64, 3)}),
       8);
  Seed(snapshots, "written", 3, Bytes{8, 1, 2, 3});

  const std::vector<made::DiskFile> files = {{"boot", 'B', 10, 300, Bytes(300, 1)},
                                             {"screen", 'C', 16384, 6912, screen}};
  Seed(disks, "trd", 0, made::Trd(files, 4));
  Seed(disks, "scl", 1, made::Scl(files), 8);
  Seed(disks, "dsk", 2,
       made::Plus3Dsk({{"SCREEN", plus3dos::Headed(screen)}},
                      {.tracks = 4, .sectorOrder = {1, 6, 2, 7, 3, 8, 4, 9, 5}}));
  Seed(disks, "edsk", 2,
       made::Plus3Dsk({{"SCREEN", plus3dos::Headed(screen)}},
                      {.tracks = 4, .extended = true}));
  Seed(disks, "written", 3, Bytes{5, 4, 3, 2, 1, 0, 8, 7, 6});
  return 0;
}
