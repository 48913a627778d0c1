// Whatever path the user names: every kind of file Linux has, in the real
// viewer in a real X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

TEST_F(EndToEnd, PathsThatNameNoReadableFile) {
  const std::string loop = dir.path() / "loop.scr";
  ASSERT_EQ(::symlink((dir.path() / "other.scr").c_str(), loop.c_str()), 0);
  ASSERT_EQ(::symlink(loop.c_str(), (dir.path() / "other.scr").c_str()), 0);
  const std::string regular = dir.Write("file.scr", formula::PseudoRandomBytes(6912, 1));
  const std::string socketPath = dir.path() / "socket.scr";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);

  for (const std::string& path :
       {loop, std::string(PATH_MAX + 10, 'x'), regular + "/x", socketPath}) {
    SCOPED_TRACE("path '" + path.substr(0, 80) + "'");
    ExpectShowsCannotOpenLine({path});
  }
  ::close(listening);
}

TEST_F(EndToEnd, AnyFileNameIsUsedAsItStands) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 21);
  for (const std::string name :
       {"\xff\xfe\x80 not utf-8.scr", "%s%n%x.scr", "new\nline.scr", "  blanks  .scr",
        "-dash.scr", "--dashes.scr"}) {
    SCOPED_TRACE("name '" + name + "'");
    const std::string path = dir.Write(name, bytes);
    // A leading '-' reaches the viewer as a relative name.
    const bool dashed = name.front() == '-';
    ExpectShowsPicture(
        {dashed ? name : path}, bytes,
        {.asNobody = false, .stdinPath = {}, .wrapper = {"env", "-C", dir.path()}});
  }
}

TEST_F(EndToEnd, FifoWriterSendsPiecesWithPauses) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 22);
  const std::string fifo = dir.path() / "screen.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { WriteInPieces(fifo, bytes); });
  ExpectShowsPicture({fifo}, bytes);
  writer.join();
}

// Devices that never end are read for one screen only.
TEST_F(EndToEnd, EndlessDevices) {
  const std::vector<std::uint8_t> zeros(formula::kScreenBytes, 0);
  ExpectShowsPicture({"/dev/zero"}, zeros);

  Viewer viewer(*server, {"/dev/urandom"});
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  const Picture shown = CaptureWhen(X(), window, ButtonLabelShown);
  for (int y = 0; y < formula::kHeight; ++y)
    for (int x = 0; x < formula::kWidth; ++x) {
      const auto rgb = shown.At(kImageLeft + x, kImageTop + y);
      ASSERT_NE(std::find(formula::kPaletteRGB.begin(), formula::kPaletteRGB.end(), rgb),
                formula::kPaletteRGB.end())
          << x << ", " << y;
    }
  CloseAndExpectStatusZero(viewer, window);
}

TEST_F(EndToEnd, DevNullIsAnEmptyFile) { ExpectShowsNothing({"/dev/null"}); }

TEST_F(EndToEnd, SparseFileOfEightGibibytes) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 23);
  const std::string path = dir.Write("huge.scr", bytes);
  ASSERT_EQ(::truncate(path.c_str(), 8LL << 30), 0);
  ExpectShowsPicture({path}, bytes);
}

TEST_F(EndToEnd, NoDisplayGivesTheToolkitsMessageAndStatus) {
  const std::string errors = dir.path() / "stderr";
  Viewer viewer(*server, {"/dev/zero"},
                {.asNobody = false,
                 .stdinPath = {},
                 .wrapper = {},
                 .display = ":4095",
                 .stderrPath = errors});
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  std::ifstream in(errors);
  const std::string message{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(message.find("cannot open display"), std::string::npos) << message;
}

}  // namespace
