#include "support/hang_report.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

pthread_t testThread;

// The stack of the thread the signal is sent to, on standard error. Sent to
// the thread that runs the tests, which is then blocked wherever it hangs.
void PrintStack(int) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProcessState {
  std::string command;
  char state = '?';
  pid_t parent = 0;
};

// From /proc/PID/stat: "PID (COMMAND) STATE PARENT ...", where the command
// may itself hold blanks and parentheses.
std::optional<ProcessState> StateOf(const std::filesystem::path& process) {
  const std::string stat = Contents(process / "stat");
  const auto open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return std::nullopt;
  ProcessState found;
  found.command = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  rest >> found.state >> found.parent;
  if (!rest) return std::nullopt;
  return found;
}

void PrintProcessesBelow(pid_t parent, int depth) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto state = StateOf(entry.path());
    if (!state || state->parent != parent) continue;
    std::fprintf(stderr, "%*s%s %s, %c, waiting in %s\n", 2 * depth, "", name.c_str(),
                 state->command.c_str(), state->state,
                 Contents(entry.path() / "wchan").c_str());
    PrintProcessesBelow(static_cast<pid_t>(std::stoi(name)), depth + 1);
  }
}

[[noreturn]] void EndWithReport(const testing::TestInfo& test,
                                std::chrono::seconds limit) {
  std::fprintf(stderr,
               "\n%s.%s has run for more than %lld s and is ended here.\n"
               "Its thread's stack:\n",
               test.test_suite_name(), test.name(),
               static_cast<long long>(limit.count()));
  std::fflush(stderr);
  pthread_kill(testThread, SIGUSR2);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto self = std::filesystem::path("/proc/self/task") / std::to_string(::getpid());
  std::fprintf(stderr, "In the kernel it waits in %s; its kernel stack:\n%s",
               Contents(self / "wchan").c_str(), Contents(self / "stack").c_str());
  std::fprintf(stderr, "The processes it started:\n");
  PrintProcessesBelow(::getpid(), 1);
  std::fflush(stderr);
  // Its children die with it (each asks for that when it starts).
  std::_Exit(1);
}

// The test that runs and since when, as the test runner's events say. The
// watch reads only these: it may still be awake while the test runner is
// torn down at exit.
std::atomic<const testing::TestInfo*> runningTest{nullptr};
std::atomic<Clock::rep> runningSince{0};

void MarkRunning(const testing::TestInfo* test) {
  runningSince = Clock::now().time_since_epoch().count();
  runningTest = test;
}

class TestTimes : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override { MarkRunning(&test); }
  void OnTestEnd(const testing::TestInfo&) override { MarkRunning(nullptr); }
};

// Wakes once a second and allocates nothing until it reports: the tests
// fork, and a child must not inherit a lock this thread holds.
[[noreturn]] void Watch(std::chrono::seconds limit) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const testing::TestInfo* test = runningTest;
    const Clock::time_point since{Clock::duration(runningSince)};
    if (test && Clock::now() - since > limit) EndWithReport(*test, limit);
  }
}

}  // namespace

void ReportHangsAfter(std::chrono::seconds limit) {
  static std::once_flag started;
  std::call_once(started, [limit] {
    testThread = pthread_self();
    std::signal(SIGUSR2, PrintStack);
    // The first backtrace loads the unwinder, which the signal handler must
    // not be the one to do.
    void* frame[1];
    backtrace(frame, 1);
    // Started from within a test, which the new listener has not seen begin.
    MarkRunning(testing::UnitTest::GetInstance()->current_test_info());
    testing::UnitTest::GetInstance()->listeners().Append(new TestTimes);
    std::thread(Watch, limit).detach();
  });
}

}  // namespace e2e
