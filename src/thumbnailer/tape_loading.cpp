#include "tape_loading.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "screen.h"
#include "thumbnailer_limits.h"

namespace thumbnailer {
namespace {

// The program that loads a tape on an emulated Spectrum, installed in
// libexec beside this one's bin, or beside this one in a build.
std::optional<std::string> TapeLoader() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const char* relative :
       {"../libexec/scrkiv/scrkiv-tape-loader", "scrkiv-tape-loader"}) {
    const auto loader = self.parent_path() / relative;
    if (::access(loader.c_str(), X_OK) == 0) return loader.string();
  }
  return std::nullopt;
}

// The ROM files in the user's own folder for them, which the tape loader
// takes where they are Sinclair's (it knows them by their SHA-1):
// $XDG_DATA_HOME/scrkiv/roms, or ~/.local/share/scrkiv/roms. The loader
// sees no environment, so it is told of them here.
std::vector<std::string> UsersRoms() {
  std::filesystem::path folder;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && dataHome[0] == '/')
    folder = dataHome;
  else if (home && home[0] == '/')
    folder = std::filesystem::path(home) / ".local/share";
  else
    return {};
  folder /= "scrkiv/roms";
  std::vector<std::string> roms;
  for (const char* name : {"48.rom", "128-0.rom", "128-1.rom"}) {
    std::error_code error;
    const auto rom = folder / name;
    if (std::filesystem::is_regular_file(rom, error)) roms.push_back(rom.string());
  }
  return roms;
}

// Reads both of a child's pipes to their ends, for at most Seconds: false
// when that time ran out.
bool ReadPipes(int Out, int Errors, std::string& Output, std::string& ErrorText,
               int Seconds) {
  pollfd pipes[] = {{Out, POLLIN, 0}, {Errors, POLLIN, 0}};
  std::string* texts[] = {&Output, &ErrorText};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(pipes, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
      return false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || !pipes[i].revents) continue;
      char buffer[8192];
      const ssize_t got = ::read(pipes[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        pipes[i].fd = -1;
        --open;
      } else if (texts[i]->size() < limits::kMostLoaderOutput) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  return true;
}

}  // namespace

// The loading screen that Path's tape shows when it is loaded on an
// emulated Spectrum, which scrkiv-tape-loader does in a process of its
// own, with the user's ROMs and the path as its arguments (no shell) and no
// environment; or, in Why, what it said.
using limits::kMostLoadingSeconds;
std::optional<std::vector<std::uint8_t>> LoadedScreen(const std::string& Path,
                                                      std::string& Why) {
  const auto loader = TapeLoader();
  if (!loader) return std::nullopt;
  int out[2], errors[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  std::vector<std::string> words{*loader};
  for (const auto& rom : UsersRoms()) words.insert(words.end(), {"--rom", rom});
  words.insert(words.end(), {"--", Path});
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const std::string& program = words.front();
  char* environment[] = {nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr,
                                    arguments.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(errors[1]);
  std::string screen, said;
  const bool inTime =
      spawned == 0 && ReadPipes(out[0], errors[0], screen, said, kMostLoadingSeconds);
  ::close(out[0]);
  ::close(errors[0]);
  if (spawned != 0) return std::nullopt;
  if (!inTime) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (inTime && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      screen.size() == screen::kScreenBytes)
    return std::vector<std::uint8_t>(screen.begin(), screen.end());
  // What it said is "scrkiv-tape-loader: PATH: why".
  const std::string prefix = "scrkiv-tape-loader: " + Path + ": ";
  if (said.starts_with(prefix)) said.erase(0, prefix.size());
  while (!said.empty() && said.back() == '\n') said.pop_back();
  Why += "; loaded on an emulated Spectrum: " +
         (!inTime ? "no screen in " + std::to_string(kMostLoadingSeconds) + " s"
          : said.empty() || said.find('\n') != std::string::npos ? "it failed"
                                                                 : said);
  return std::nullopt;
}

}  // namespace thumbnailer
