// Whatever path the user names: every kind of file Linux has, in the real
// viewer in a real X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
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
    ExpectShowsPicture({dashed ? name : path}, bytes,
                       {.asNobody = false, .wrapper = {"env", "-C", dir.path()}});
  }
}

// After the toolkit's options, a first "--" ends the options.
TEST_F(EndToEnd, DoubleDashEndsTheOptions) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 26);
  const RunOptions inFolder = {.wrapper = {"env", "-C", dir.path()}};
  dir.Write("-x.scr", bytes);
  ExpectShowsPicture({"--sync", "--", "-x.scr"}, bytes, inFolder);
  dir.Write("--", bytes);
  ExpectShowsPicture({"--", "--"}, bytes, inFolder);
  ExpectShowsCannotOpenLine({"--", "-y.scr", "-x.scr"}, inFolder);
}

TEST_F(EndToEnd, FifoWriterSendsPiecesWithPauses) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 22);
  const std::string fifo = dir.path() / "screen.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { WriteInPieces(fifo, bytes); });
  ExpectShowsPicture({fifo}, bytes);
  writer.join();
}

// A writer that sends one screen and keeps the pipe open: the viewer reads
// no further than the screen, so the picture comes at once.
TEST_F(EndToEnd, FifoHeldOpenAfterOneScreen) {
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 24);
  const std::string fifo = dir.path() / "held.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing: neither blocks, and the pipe never ends.
  const int held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  ExpectShowsPicture({fifo}, bytes);
  ::close(held);
}

// A terminal that delivers part of a screen and then hangs up: the read
// after the last byte fails (EIO), the report comes, and OK shows nothing
// drawn.
TEST_F(EndToEnd, TerminalHangsUpAfterPartOfAScreen) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  termios raw{};
  ASSERT_EQ(::tcgetattr(master, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(master, TCSANOW, &raw), 0);
  const int slave = ::open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  const auto bytes = formula::PseudoRandomBytes(3000, 25);
  ASSERT_EQ(::write(master, bytes.data(), bytes.size()), 3000);

  Viewer viewer(*server, {terminal});
  // Hang up once the viewer has taken every byte that was sent.
  int unread = 3000;
  for (int wait = 0; wait < 1000 && unread > 0; ++wait) {
    std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::ioctl(slave, FIONREAD, &unread), 0);
  }
  ASSERT_EQ(unread, 0) << "the viewer did not read the terminal";
  ::close(slave);
  ::close(master);

  const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
  ASSERT_TRUE(report);
  PressKeys(X(), *report, "Return");
  const Window window = MainWindow(viewer);
  ASSERT_NE(window, 0u);
  ExpectNothingDrawn(X(), window);
  CloseAndExpectStatusZero(viewer, window);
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
                 .stdinFd = -1,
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
