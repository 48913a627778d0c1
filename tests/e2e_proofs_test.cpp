// Proofs on the real viewer: memcheck finds no bad access or loss, and strace
// sees no file opened for writing, nothing renamed, deleted or linked.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

}  // namespace
