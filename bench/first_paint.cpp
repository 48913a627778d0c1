// Time from starting a command to its first top-level window being mapped,
// and to a given picture standing at a given place in that window; and the
// command's peak resident memory up to then.
//
// Usage (DISPLAY names a private X server with no other clients):
//   first_paint RUNS WARMUP :: LABEL X Y PICTURE.png COMMAND [ARGS...] [:: ...]
// Commands are run in turn (A B C A B C ...), WARMUP rounds first and not
// counted; each is killed half a second after its picture stands. Prints the medians and
// their ratios to the first command's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUp = std::chrono::seconds(30);
// Time left to each command after its picture stands, so that work it puts
// off until then (an icon, say) counts in its peak memory.
constexpr auto kSettle = std::chrono::milliseconds(500);

struct Case {
  std::string label;
  int x = 0, y = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> picture;  // 0x00RRGGBB
  std::vector<std::string> command;
  std::vector<double> mapMs, pictureMs, peakKiB;
};

struct Run {
  double mapMs, pictureMs, peakKiB;
};

int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }  // windows come and go

bool LoadPicture(const char* path, Case& c) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, &error);
  if (!pixbuf) {
    std::fprintf(stderr, "%s: %s\n", path, error->message);
    g_error_free(error);
    return false;
  }
  c.width = gdk_pixbuf_get_width(pixbuf);
  c.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      c.picture.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  g_object_unref(pixbuf);
  return true;
}

pid_t Start(const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::optional<Window> NextMappedTopLevel(::Display* display, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect)
        return event.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::nullopt;
}

bool PictureStands(::Display* display, Window window, const Case& c) {
  XImage* image = XGetImage(display, window, c.x, c.y, static_cast<unsigned>(c.width),
                            static_cast<unsigned>(c.height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool same = true;
  for (int y = 0; y < c.height && same; ++y)
    for (int x = 0; x < c.width && same; ++x)
      same = (XGetPixel(image, x, y) & 0xFFFFFF) ==
             c.picture[static_cast<std::size_t>(y * c.width + x)];
  XDestroyImage(image);
  return same;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::optional<Run> RunOnce(::Display* display, const Case& c) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);  // drop what earlier runs left
  const auto start = Clock::now();
  const pid_t pid = Start(c.command);
  const auto deadline = start + kGiveUp;
  std::optional<Run> run;
  if (const auto window = NextMappedTopLevel(display, deadline)) {
    const auto mapped = Clock::now();
    while (Clock::now() < deadline && !PictureStands(display, *window, c))
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    const auto pictured = Clock::now();
    if (pictured < deadline) run = Run{Ms(mapped - start), Ms(pictured - start), 0};
  }
  std::this_thread::sleep_for(kSettle);
  kill(pid, SIGKILL);
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  if (run) run->peakKiB = static_cast<double>(usage.ru_maxrss);
  XSync(display, True);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<Case> ParseCases(int argc, char** argv) {
  std::vector<Case> cases;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "::") {
      if (i + 5 >= argc) break;
      Case c;
      c.label = argv[i + 1];
      c.x = std::atoi(argv[i + 2]);
      c.y = std::atoi(argv[i + 3]);
      if (!LoadPicture(argv[i + 4], c)) std::exit(2);
      i += 4;
      cases.push_back(std::move(c));
    } else if (!cases.empty()) {
      cases.back().command.push_back(argv[i]);
    }
  }
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: first_paint RUNS WARMUP :: LABEL X Y PICTURE.png COMMAND... [:: ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]), warmup = std::atoi(argv[2]);
  std::vector<Case> cases = ParseCases(argc, argv);
  ::Display* display = XOpenDisplay(nullptr);
  if (!display || cases.empty()) return 2;
  XSetErrorHandler(IgnoreXErrors);

  for (int round = 0; round < warmup + runs; ++round)
    for (Case& c : cases) {
      const auto run = RunOnce(display, c);
      if (!run) {
        std::fprintf(stderr, "%s: no picture within %lld s\n", c.label.c_str(),
                     static_cast<long long>(kGiveUp.count()));
        return 1;
      }
      if (round < warmup) continue;
      c.mapMs.push_back(run->mapMs);
      c.pictureMs.push_back(run->pictureMs);
      c.peakKiB.push_back(run->peakKiB);
    }

  std::printf("%d runs each after %d warm-up rounds; medians\n\n", runs, warmup);
  std::printf(
      "| command | to map (ms) | to picture (ms) | peak RSS (MiB) | %s / command, "
      "picture |\n",
      cases[0].label.c_str());
  std::printf("|---|---:|---:|---:|---:|\n");
  const double first = Median(cases[0].pictureMs);
  for (const Case& c : cases)
    std::printf("| %s | %.1f | %.1f | %.2f | %.2f |\n", c.label.c_str(), Median(c.mapMs),
                Median(c.pictureMs), Median(c.peakKiB) / 1024,
                first / Median(c.pictureMs));
  XCloseDisplay(display);
  return 0;
}
