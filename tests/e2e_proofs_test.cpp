// Proofs on the real viewer: memcheck finds no bad access or loss, and strace
// sees no file opened for writing, nothing renamed, deleted or linked, and no
// read past the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>

#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

[[maybe_unused]] std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the viewer under a wrapper command (which forks its own child, so the
// window is found by its title alone), closes it and expects status 0.
void RunWrappedAndClose(const XServer& server, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& wrapper) {
  Viewer viewer(server, arguments, {.wrapper = wrapper});
  const auto window = WaitForWindow(server.Connection(), 0, "ScrKIV");
  ASSERT_TRUE(window) << "no window";
  CaptureWhen(server.Connection(), *window, ButtonLabelShown);
  RequestClose(server.Connection(), *window);
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

TEST_F(EndToEnd, MemcheckFindsNoInvalidAccessAndNoLoss) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memcheck runs on the build without sanitizers";
#else
  const std::string log = dir.path() / "memcheck.log";
  RunWrappedAndClose(
      *server, {dir.Write("screen.scr", formula::PseudoRandomBytes(6912, 31))},
      {"valgrind", "--error-exitcode=99", "--leak-check=full",
       "--errors-for-leak-kinds=definite,indirect",
       "--suppressions=" SCRKIV_VALGRIND_SUPPRESSIONS, "--log-file=" + log});
  const std::string report = ReadAll(log);
  EXPECT_EQ(report.find("Invalid read"), std::string::npos) << report;
  EXPECT_EQ(report.find("Invalid write"), std::string::npos) << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
#endif
}

TEST_F(EndToEnd, StraceSeesNothingWritten) {
  const std::string screen =
      dir.Write("screen.scr", formula::PseudoRandomBytes(6912, 32));
  // Opening for writing, creating or truncating; and any call that renames,
  // deletes, links or makes a file, successful or not.
  const std::regex opensForWriting(
      R"(\b(open|openat|openat2)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC))");
  const std::regex changesNames(
      R"(\b(creat|truncate|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|mkdir|mkdirat|mknod|mknodat)\()");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{screen}, {(dir.path() / "missing.scr").string()}, {}}) {
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments[0]);
    const std::string log = dir.path() / "strace.log";
    // LeakSanitizer cannot stop the world under a tracer; leaks are checked
    // by the other tests.
    RunWrappedAndClose(
        *server, arguments,
        {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", log, "-e",
         "trace=open,openat,openat2,creat,truncate,rename,renameat,renameat2,"
         "unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat,mkdir,mkdirat,"
         "mknod,mknodat"});
    std::ifstream calls(log);
    int opens = 0;
    for (std::string line; std::getline(calls, line);) {
      opens += line.find("open") != std::string::npos;
      EXPECT_FALSE(std::regex_search(line, opensForWriting)) << line;
      EXPECT_FALSE(std::regex_search(line, changesNames)) << line;
    }
    EXPECT_GT(opens, 0) << "strace saw the program open its libraries";
  }
}

// Follows one file's descriptors through strace's lines and records how far
// into the file any read reached or asked to reach, and whether it was mapped.
class FileReads {
 public:
  explicit FileReads(std::string path) : path_(std::move(path)) {}

  void Take(const std::string& line) {
    static const std::regex opened(R"~(open(at)?\(.*"(.*)", .*\)\s+=\s+(\d+)$)~");
    static const std::regex read(R"~(\bread\((\d+), .*, (\d+)\)\s+=\s+(-?\d+)$)~");
    static const std::regex pread(
        R"~(\bpread64\((\d+), .*, (\d+), (\d+)\)\s+=\s+-?\d+$)~");
    static const std::regex closed(R"~(\bclose\((\d+)\)\s+=\s+0$)~");
    static const std::regex seek(R"~(\blseek\((\d+), .*\)\s+=\s+(\d+)$)~");
    static const std::regex mapped(R"~(\bmmap\(.*, (\d+), \d+\)\s+=\s+)~");
    static const std::regex other(
        R"~(\b(readv|preadv2?|sendfile|copy_file_range|splice)\((\d+),)~");
    std::smatch m;
    if (std::regex_search(line, m, opened) && m[2] == path_) {
      position_[std::stoi(m[3])] = 0;
    } else if (std::regex_search(line, m, read) && Ours(m[1])) {
      long long& at = position_[std::stoi(m[1])];
      Reach(at + std::stoll(m[2]), line);
      at += std::max(0LL, std::stoll(m[3]));
    } else if (std::regex_search(line, m, pread) && Ours(m[1])) {
      Reach(std::stoll(m[3]) + std::stoll(m[2]), line);
    } else if (std::regex_search(line, m, closed) && Ours(m[1])) {
      position_.erase(std::stoi(m[1]));
    } else if (std::regex_search(line, m, seek) && Ours(m[1])) {
      position_[std::stoi(m[1])] = std::stoll(m[2]);
    } else if ((std::regex_search(line, m, mapped) && Ours(m[1])) ||
               (std::regex_search(line, m, other) && Ours(m[2]))) {
      Reach(std::numeric_limits<long long>::max(), line);
    }
  }

  long long Furthest() const { return furthest_; }
  const std::string& FurthestCall() const { return furthestCall_; }

 private:
  bool Ours(const std::string& fd) const { return position_.contains(std::stoi(fd)); }
  void Reach(long long end, const std::string& line) {
    if (end > furthest_) furthest_ = end, furthestCall_ = line;
  }

  std::string path_;
  std::map<int, long long> position_;  // by descriptor
  long long furthest_ = 0;
  std::string furthestCall_;
};

// A long regular file: no read reaches past the 6912 bytes of the screen.
TEST_F(EndToEnd, StraceSeesNoReadPastTheScreen) {
  const std::string screen =
      dir.Write("long.scr", formula::PseudoRandomBytes(1 << 20, 33));
  const std::string log = dir.path() / "reads.log";
  RunWrappedAndClose(
      *server, {screen},
      {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-s", "0", "-o", log,
       "-e",
       "trace=open,openat,close,read,pread64,readv,preadv,preadv2,lseek,mmap,"
       "sendfile,copy_file_range,splice"});
  FileReads reads(screen);
  std::ifstream calls(log);
  for (std::string line; std::getline(calls, line);) reads.Take(line);
  EXPECT_GT(reads.Furthest(), 0) << "strace saw the screen read";
  EXPECT_LE(reads.Furthest(), 6912) << reads.FurthestCall();
}

}  // namespace
