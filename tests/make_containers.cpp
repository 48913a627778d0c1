// Writes a tape, snapshot or disk image of each format into a folder, as
// the tests' writers make them, for the tests that give them to other
// people's programs; and files that are not ours or hold no screen, named
// "no-screen-*" and "not-ours-*"; and tapes whose screen only a running
// Spectrum shows. With --plus3dos, the screen of those
// files as a +3 saves it (behind a +3DOS header), for other tools to put on
// a disk. With --bench, files of the sizes users keep, for the benchmark:
// a 48K snapshot, a tape of about 50 KB, a +3 disk of about 200 KB and a
// full TR-DOS disk (640 KB) with the screen far into it. With --art, one
// file of each of the art scene's formats. With --rom-tapes, the tapes made
// for Sinclair's ROMs and the 128K.
// Usage: make_containers FOLDER
//        make_containers --art FOLDER
//        make_containers --rom-tapes FOLDER
//        make_containers --plus3dos FILE
//        make_containers --bench FOLDER
#include <fstream>
#include <string>

#include "support/art_files.h"
#include "support/containers_made.h"
#include "support/loading_tapes.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"

namespace {

using made::Bytes;

void Write(const std::string& Folder, const std::string& Name, const Bytes& File) {
  std::ofstream out(Folder + "/" + Name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(File.data()),
            static_cast<std::streamsize>(File.size()));
}

// A game as users keep it: a BASIC loader, the screen, then the code.
void WriteForTheBenchmark(const std::string& Folder, const Bytes& Screen) {
  made::Memory memory(85);
  memory.Show(5, Screen);
  Write(Folder, "snapshot-48k.sna", made::Sna48K(memory));
  const auto code = formula::PseudoRandomBytes(42000, 86);
  std::vector<Bytes> tape;
  for (const auto& block :
       {made::Header(0, "loader", 200, 10), made::Data(Bytes(200, 0x20)),
        made::Header(3, "screen", 6912, 16384), made::Data(Screen),
        made::Header(3, "game", 42000, 24000), made::Data(code)})
    tape.push_back(made::Turbo(block));
  Write(Folder, "tape-50k.tzx", made::Tzx(tape));
  Write(Folder, "disk-200k.dsk",
        made::Plus3Dsk(
            {{"DISK", plus3dos::Headed(Bytes(300, 0x20), {.type = 0, .load = 10})},
             {"SCREEN", plus3dos::Headed(Screen)},
             {"GAME", plus3dos::Headed(code, {.load = 24000})}}));
  std::vector<made::DiskFile> files;
  for (unsigned i = 0; i < 9; ++i)
    files.push_back({"part" + std::to_string(i), 'C', 24576, 65280,
                     formula::PseudoRandomBytes(65280, 87 + i)});
  files.push_back({"screen", 'C', 16384, 6912, Screen});
  Write(Folder, "disk-640k.trd", made::Trd(files));
}

}  // namespace

int main(int argc, char** argv) {
  const auto screen = formula::PseudoRandomBytes(6912, 81);
  if (argc == 3 && std::string(argv[1]) == "--plus3dos") {
    const std::string file = argv[2];
    const auto slash = file.rfind('/');
    Write(slash == std::string::npos ? "." : file.substr(0, slash),
          file.substr(slash + 1), plus3dos::Headed(screen));
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--art") {
    for (const art::File& file : art::OneOfEach()) Write(argv[2], file.name, file.bytes);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--rom-tapes") {
    for (const auto& romTape : loading::RomTapes())
      Write(argv[2], romTape.Name, romTape.File);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--bench") {
    WriteForTheBenchmark(argv[2], screen);
    return 0;
  }
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const auto tape =
      std::vector<Bytes>{made::Header(0, "loader", 100, 10), made::Data(Bytes(100, 0x20)),
                         made::Header(3, "screen", 6912, 16384), made::Data(screen)};
  Write(folder, "game.tap", made::Tap(tape));
  std::vector<Bytes> turbo;
  for (const auto& block : tape) turbo.push_back(made::Turbo(block));
  Write(folder, "game.tzx", made::Tzx(turbo));
  Write(folder, "game.pzx", made::Pzx(tape));
  made::Memory memory(82);
  memory.Show(7, screen);
  Write(folder, "game.sna", made::Sna128K(memory, 0x08));
  Write(folder, "game.szx",
        made::Szx(memory, {.machine = 2, .port7ffd = 0x08, .packed = true}));
  made::Memory timex(83);
  timex.ShowTimex(5, formula::PseudoRandomBytes(12288, 84));
  Write(folder, "hi-res.z80",
        made::Z80Pages(timex, 3, 14, false, 0, 0x06 | 5 << 3, true));
  const std::vector<made::DiskFile> files = {{"boot", 'B', 100, 100, Bytes(100, 0x20)},
                                             {"screen", 'C', 16384, 6912, screen}};
  Write(folder, "game.trd", made::Trd(files));
  Write(folder, "game.scl", made::Scl(files));
  Write(folder, "game.dsk",
        made::Plus3Dsk(
            {{"DISK", plus3dos::Headed(Bytes(300, 0x20), {.type = 0, .load = 10})},
             {"SCREEN", plus3dos::Headed(screen)}},
            {.extended = true, .sectorOrder = {1, 6, 2, 7, 3, 8, 4, 9, 5}}));
  Write(folder, "no-screen-basic.tap", made::Tap({tape[0], tape[1]}));
  // Tapes whose screen only a running Spectrum shows, or none.
  for (const auto& loadingTape : loading::LoadingTapes())
    Write(folder, loadingTape.Name, loadingTape.File);
  for (const auto& loadingTape : loading::WritingWhileShownTapes())
    Write(folder, loadingTape.Name, loadingTape.File);
  Write(folder, "no-screen-boots-its-loader.dsk",
        made::Plus3Dsk(
            {{"DISK", plus3dos::Headed(Bytes(300, 0x20), {.type = 0, .load = 10})}}));
  const std::string scale = "! scale.scl\n!\nTwelve equal tones\n 12\n!\n 100.0\n 2/1\n";
  Write(folder, "not-ours-scale.scl", Bytes(scale.begin(), scale.end()));
  Bytes c64(std::string_view("C64-TAPE-RAW").begin(),
            std::string_view("C64-TAPE-RAW").end());
  c64.resize(3000, 0x30);
  Write(folder, "not-ours-c64.tap", c64);
  Bytes cpc(std::string_view("MV - SNA").begin(), std::string_view("MV - SNA").end());
  cpc.resize(65792, 0);
  Write(folder, "not-ours-cpc.sna", cpc);
  return 0;
}
