// Wall time and peak resident memory of whole commands, each run many times.
//
// Usage: process_time [--fresh FILE] RUNS WARMUP :: LABEL COMMAND [ARGS...] [:: ...]
// Commands are run in turn (A B C A B C ...), WARMUP rounds first and not
// counted, with standard output and error thrown away. Prints a Markdown
// table of the median wall time, the median peak RSS, and each command's
// time over the first command's.
// --fresh FILE removes FILE before each run, untimed: a thumbnail service
// gives its thumbnailer a new or empty file to write, and writing over a
// file that holds data costs more (on ext4, truncating it flushes it when
// it is closed: 0.4 ms a thumbnail, seen here).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  std::string label;
  std::vector<std::string> command;
  std::vector<double> ms, peakKiB;
};

// One run: its wall time in ms and peak RSS in KiB; exits on a failed run.
std::pair<double, double> RunOnce(const Case& c) {
  std::vector<char*> argv;
  for (const auto& argument : c.command)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double ms =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", c.label.c_str());
    std::exit(1);
  }
  return {ms, static_cast<double>(usage.ru_maxrss)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* fresh = nullptr;
  if (argc > 2 && std::string(argv[1]) == "--fresh") {
    fresh = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 5) {
    std::fprintf(
        stderr,
        "usage: process_time [--fresh FILE] RUNS WARMUP :: LABEL COMMAND... [:: ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]), warmup = std::atoi(argv[2]);
  std::vector<Case> cases;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "::") {
      cases.push_back({});
      continue;
    }
    if (cases.back().label.empty())
      cases.back().label = argv[i];
    else
      cases.back().command.push_back(argv[i]);
  }
  for (int round = 0; round < warmup + runs; ++round)
    for (Case& c : cases) {
      if (fresh) ::unlink(fresh);
      const auto [ms, kib] = RunOnce(c);
      if (round < warmup) continue;
      c.ms.push_back(ms);
      c.peakKiB.push_back(kib);
    }
  std::printf("| command | wall time (ms) | peak RSS (MiB) | command / %s |\n",
              cases.front().label.c_str());
  std::printf("|---|---:|---:|---:|\n");
  const double first = Median(cases.front().ms);
  for (const Case& c : cases)
    std::printf("| %s | %.2f | %.2f | %.2f |\n", c.label.c_str(), Median(c.ms),
                Median(c.peakKiB) / 1024, Median(c.ms) / first);
  return 0;
}
