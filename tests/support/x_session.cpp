#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/hang_report.h"

namespace e2e {
namespace {

// Numbers the log files within this process; the process id in their names keeps parallel test
// processes apart.
int viewersStarted = 0;

using Clock = std::chrono::steady_clock;

// Leaves fd as inherited when the path cannot be opened. It makes system calls only, so it may run
// between fork and exec.
void RedirectTo(int fd, const char* path, int flags) {
  const int opened = ::open(path, flags, 0644);
  // If fd was closed, open can return fd itself, and closing it then would undo the redirection.
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// Xlib ignores the value returned. The failed call still reports through its own result, which the
// callers here look at.
int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }

// A child of the test dies with it, so that nothing is left running (and
// holding the test runner's output open) when a test process ends early.
void DieWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// NAME=value strings as execve takes them: the test's own environment with
// settings replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  // Names are compared up to the '=', so "DISPLAY=:5" drops an inherited "DISPLAY=:0" but keeps
  // "DISPLAYS=2". A name that settings itself holds twice is passed on twice.
  std::vector<std::string> environment;
  const auto name = [](const std::string& setting) {
    return setting.substr(0, setting.find('='));
  };
  for (char** entry = environ; *entry; ++entry) {
    const std::string setting = *entry;
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const std::string& s) { return name(s) == name(setting); }))
      environment.push_back(setting);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The pointers lead into the strings given, which must stay alive and unchanged until exec. The
// closing null is what exec needs to find the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A child asked to end (SIGTERM) and then killed if it has not gone in a few
// seconds: no child may hold up the end of a test.
void End(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (const auto until = Clock::now() + 5s; Clock::now() < until;) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Returns the text before the first newline, or what came before the deadline or the end of the
// pipe; "" means nothing came. Bytes read after the newline are dropped, so this suits a pipe that
// carries one line.
std::string ReadLine(int fd) {
  std::string line;
  const auto deadline = Clock::now() + kPatience;
  while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // Short waits let the loop notice the deadline; an interrupted poll is simply tried again.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char chunk[32];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    line.append(chunk, static_cast<std::size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

// The 32-bit items of a property of the given type.
std::vector<unsigned long> CardinalProperty(::Display* display, Window window,
                                            const char* name, Atom wanted = XA_CARDINAL) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length counts 32-bit units, so up to 64 MiB come in one call, enough for large icons. A
  // property of another type gives no items, and the result is empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 24,
                         False, wanted, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* longs = reinterpret_cast<unsigned long*>(data);  // Xlib's 32-bit items
    // Xlib sign-extends each 32-bit item into its long.
    for (unsigned long i = 0; i < count; ++i) values.push_back(longs[i] & 0xFFFFFFFFul);
  }
  if (data) XFree(data);
  return values;
}

// The id is what the client itself wrote on its window. A window without the property gives
// nothing and so matches no particular process.
std::optional<pid_t> PidOf(::Display* display, Window window) {
  const auto values = CardinalProperty(display, window, "_NET_WM_PID");
  if (values.empty()) return std::nullopt;
  return static_cast<pid_t>(values[0]);
}

// IsViewable also demands that every ancestor is mapped, so a client inside a hidden frame does
// not count. A window that has gone gives false.
bool Viewable(::Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) &&
         attributes.map_state == IsViewable;
}

// Whether a window mapped now gets managed: a probe window is mapped and
// given a moment to be put in a frame, then destroyed. Openbox announces
// itself (_NET_SUPPORTING_WM_CHECK) some tens of milliseconds before it
// handles map requests, and a window mapped in between is never managed at
// all, so the announcement alone is no sign of readiness.
bool TakesNewWindows(::Display* display) {
  const Window root = DefaultRootWindow(display);
  const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display, probe);
  XFlush(display);
  bool managed = false;
  // A map request missed during start-up is not made good later, so the caller tries a fresh probe
  // instead of waiting long on one.
  const auto moment = Clock::now() + 200ms;
  while (!managed && Clock::now() < moment) {
    std::this_thread::sleep_for(5ms);
    Window rootOut, parent, *children = nullptr;
    unsigned count = 0;
    // A new parent is the sign of a frame, and being viewable shows that the frame is mapped too.
    // A window manager that leaves clients directly under the root would never pass.
    if (XQueryTree(display, probe, &rootOut, &parent, &children, &count))
      managed = parent != root && Viewable(display, probe);
    if (children) XFree(children);
  }
  // The sync makes the server carry out the removal before the next probe or search looks at the
  // tree.
  XDestroyWindow(display, probe);
  XSync(display, False);
  return managed;
}

}  // namespace

XServer::XServer(int width, int height) {
  ReportHangsAfter(kHangReport);
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe");
  // Made before the fork: the child of a process with threads may not allocate.
  std::vector<std::string> command = {
      "Xvfb",
      "-displayfd",
      std::to_string(ends[1]),
      "-screen",
      "0",
      std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-noreset",
      "-nolisten",
      "tcp"};
  const std::vector<char*> argv = Pointers(command);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ends[0]);
    DieWithParent();
    RedirectTo(1, "/dev/null", O_WRONLY);
    RedirectTo(2, "/dev/null", O_WRONLY);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  ::close(ends[1]);
  const std::string number = ReadLine(ends[0]);
  ::close(ends[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot connect to Xvfb at " + name_);
  // A window can go between finding it and asking about it; Xlib's default
  // handler would end the test process for that.
  XSetErrorHandler(IgnoreXErrors);
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  End(pid_);
}

WindowManager::WindowManager(const XServer& server,
                             const std::vector<std::string>& command) {
  std::vector<std::string> arguments = command;
  std::vector<std::string> environment = EnvironmentWith({"DISPLAY=" + server.Name()});
  const std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
  pid_ = ::fork();
  if (pid_ == 0) {
    DieWithParent();
    RedirectTo(0, "/dev/null", O_RDONLY);
    RedirectTo(1, "/dev/null", O_WRONLY);
    RedirectTo(2, "/dev/null", O_WRONLY);
    ::execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ::Display* display = server.Connection();
  const auto deadline = Clock::now() + kPatience;
  while (!TakesNewWindows(display))
    if (Clock::now() > deadline)
      throw std::runtime_error(command[0] + " manages no windows");
}

WindowManager::~WindowManager() { End(pid_); }

namespace {

// Copies of the viewer and its leak suppressions that any user can read, for
// runs as an unprivileged user: the build tree may lie under a folder that
// only root may enter.
std::filesystem::path CopyForEveryone(std::string& folder) {
  std::string pattern = "/tmp/scrkiv-anyone-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder = pattern;
  namespace fs = std::filesystem;
  // mkdtemp makes the folder with mode 0700; this opens it to 0755, so others can enter and read
  // but not write.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::copy_file(SCRKIV_BINARY, fs::path(folder) / "scrkiv");
  fs::copy_file(SCRKIV_LSAN_SUPPRESSIONS, fs::path(folder) / "lsan.supp");
  for (const char* name : {"scrkiv", "lsan.supp"})
    fs::permissions(fs::path(folder) / name,
                    fs::perms::others_read | fs::perms::others_exec |
                        fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::add);
  return folder;
}

}  // namespace

Viewer::Viewer(const XServer& server, const std::vector<std::string>& arguments,
               const RunOptions& options)
    : patience_(options.patience) {
  // Only root can change user; a test run by anyone else starts the viewer as that user, straight
  // from the build tree.
  const bool dropRoot = options.asNobody && ::geteuid() == 0;
  std::string binary = SCRKIV_BINARY, suppressions = SCRKIV_LSAN_SUPPRESSIONS;
  if (dropRoot) {
    const auto folder = CopyForEveryone(copies_);
    binary = folder / "scrkiv";
    suppressions = folder / "lsan.supp";
  }
  const std::string logs = "/tmp/scrkiv-viewer-" + std::to_string(::getpid()) + "-" +
                           std::to_string(++viewersStarted);
  stdoutLog_ = logs + ".out";
  // Left empty when the caller names a file, so the destructor neither checks nor deletes the
  // caller's file.
  if (options.stderrPath.empty()) stderrLog_ = logs + ".err";
  const std::string stderrPath =
      options.stderrPath.empty() ? stderrLog_ : options.stderrPath;

  // Everything the child needs is made here: between fork and exec it may
  // not allocate, as another thread of the test (a writer feeding a FIFO)
  // may hold the allocator's lock at the moment of the fork.
  std::vector<std::string> settings = {
      "DISPLAY=" + (options.display.empty() ? server.Name() : options.display),
      // Fontconfig's caches that live until exit are not ours to report.
      "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"};
  settings.insert(settings.end(), options.environment.begin(), options.environment.end());
  std::vector<std::string> environment = EnvironmentWith(settings);
  // With wrapper {A, B} and the argument C the command is A B program C, and A is what gets
  // executed.
  std::vector<std::string> command = options.wrapper;
  command.push_back(options.program.empty() ? binary : options.program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::vector<char*> envp = Pointers(environment), argv = Pointers(command);
  // Looked up before the fork because the lookup may allocate; only the two numbers are used in
  // the child.
  const passwd* nobody = dropRoot ? ::getpwnam("nobody") : nullptr;
  const uid_t uid = nobody ? nobody->pw_uid : 0;
  const gid_t gid = nobody ? nobody->pw_gid : 0;
  if (dropRoot && !nobody) throw std::runtime_error("no user nobody");

  // Another program may start helpers that outlive it (a D-Bus session and
  // the services it activates): it gets a process group of its own, which
  // goes whole when the object goes, pass or fail.
  ownGroup_ = !options.program.empty();
  pid_ = ::fork();
  // The parent leaves here; everything below runs in the child and ends in exec or _exit.
  if (pid_ != 0) {
    if (ownGroup_ && pid_ > 0) ::setpgid(pid_, pid_);  // either side may be first
    return;
  }
  if (ownGroup_) ::setpgid(0, 0);
  if (options.stdinFd >= 0)
    ::dup2(options.stdinFd, 0);
  else
    RedirectTo(0, "/dev/null", O_RDONLY);
  // Output goes to files, never to the test runner's pipe, which a
  // leftover process would otherwise hold open.
  RedirectTo(1, stdoutLog_.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  // Opened before the change of user, so the unprivileged user needs no right to create the file.
  RedirectTo(2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  // The group goes first, since after setuid the process may no longer change it. Status 126 tells
  // this failure from 127, a program that could not be executed.
  if (dropRoot && (::setgid(gid) != 0 || ::setuid(uid) != 0)) _exit(126);
  DieWithParent();  // after the change of user, which clears it
  ::execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

Viewer::~Viewer() {
  // Running() also collects a child that has already ended, so a process is waited for once only.
  if (Running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A negative id addresses the whole group, which lasts as long as any member does, so helpers
  // are reached even after the program itself has been collected.
  if (ownGroup_ && pid_ > 0) ::kill(-pid_, SIGKILL);
  for (const std::string& log : {stdoutLog_, stderrLog_}) {
    if (log.empty()) continue;
    std::ifstream in(log);
    const std::string printed{std::istreambuf_iterator<char>(in), {}};
    // A non-fatal check, since a destructor must not throw. Sanitizer reports on standard error
    // count as output too, unless the caller took that stream.
    EXPECT_EQ(printed, "") << "the viewer wrote to "
                           << (log == stdoutLog_ ? "standard output" : "standard error");
    ::unlink(log.c_str());
  }
  std::error_code ignored;
  if (!copies_.empty()) std::filesystem::remove_all(copies_, ignored);
}

bool Viewer::Running() {
  // A child can be collected only once, so the first result is kept and answers later calls.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // An exit with 3 is kept as 3, and death by signal 11 as -11, so the sign tells the two apart.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return false;
}

// Gives nothing both when the patience runs out and when a signal ended the program, so a value
// always means a normal exit.
std::optional<int> Viewer::WaitForExit() {
  const auto deadline = Clock::now() + patience_;
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  if (Running()) return std::nullopt;
  if (*status_ < 0) return std::nullopt;
  return status_;
}

namespace {

// A title is the one looked for, or begins with it and a blank: image
// viewers add the picture's size and their own name after the file's.
bool TitleIs(const std::string& shown, const std::string& wanted) {
  // "a.scr" is found in "a.scr 256x192" but not in "a.scr.bak".
  return shown == wanted || shown.starts_with(wanted + " ");
}

// Searches depth first, testing a window before what lies inside it; depth is how many levels
// below the direct children may still be entered. A window that vanishes meanwhile just ends its
// branch.
std::optional<Window> FindBelow(::Display* display, Window under, pid_t pid,
                                const std::string& title, int depth) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (!XQueryTree(display, under, &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count && !found; ++i) {
    // A pid of 0 accepts any process's window. Hidden windows are refused, so a match can be
    // captured and given the focus.
    if ((pid == 0 || PidOf(display, children[i]) == pid) &&
        Viewable(display, children[i]) && TitleIs(Title(display, children[i]), title))
      found = children[i];
    else if (depth > 0)
      found = FindBelow(display, children[i], pid, title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<Window> FindWindow(::Display* display, pid_t pid,
                                 const std::string& title) {
  // A window manager's frame holds the client one or two levels down.
  return FindBelow(display, DefaultRootWindow(display), pid, title, 2);
}

// Looks only while time remains, so a patience of 0 gives up without looking.
std::optional<Window> WaitForWindow(::Display* display, pid_t pid,
                                    const std::string& title,
                                    std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    if (auto window = FindWindow(display, pid, title)) return window;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// Reads WM_NAME, not _NET_WM_NAME, and gives "" when there is none or the window has gone.
std::string Title(::Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

Geometry GeometryOf(::Display* display, Window window) {
  // Zeroed so that a failed query gives an empty size instead of garbage.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int x = 0, y = 0;
  Window child;
  // The attributes place a window within its parent, which may be a frame. A borderless client at
  // (1, 20) in a frame whose inside starts at (100, 50) becomes (101, 70) on the root.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y,
                        &child);
  return {x, y, attributes.width, attributes.height};
}

std::vector<std::string> AtomNames(::Display* display, Window window,
                                   const std::string& property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False),
                         0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    // Items of format 32 arrive as longs, the size of an Atom, whatever their width on the wire.
    const auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      // An atom that cannot be named keeps its place as "".
      names.emplace_back(name ? name : "");
      if (name) XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

std::vector<unsigned long> IconWords(::Display* display, Window window) {
  return CardinalProperty(display, window, "_NET_WM_ICON");
}

// The property holds width, height and then the pixels, one icon after another. With 16x16 and
// 32x32 icons the headers are at 0 and 2 + 256 = 258, and the walk ends at 258 + 2 + 1024 = 1284.
std::vector<std::pair<int, int>> IconSizes(::Display* display, Window window) {
  const auto values = IconWords(display, window);
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const auto width = values[at], height = values[at + 1];
    sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    at += 2 + width * height;
  }
  return sizes;
}

// Pixels come row by row, so (x, y) is at y * width + x. The window must be viewable and wholly on
// the screen.
Picture Capture(::Display* display, Window window) {
  const Geometry geometry = GeometryOf(display, window);
  Picture picture{geometry.width, geometry.height, {}};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(geometry.width),
                            static_cast<unsigned>(geometry.height), AllPlanes, ZPixmap);
  // The size is kept but rgb is empty, so check rgb before indexing it.
  if (!image) return picture;
  picture.rgb.reserve(static_cast<std::size_t>(geometry.width * geometry.height));
  for (int y = 0; y < geometry.height; ++y)
    for (int x = 0; x < geometry.width; ++x)
      picture.rgb.push_back(
          static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return picture;
}

// Returns the last picture even when done never held, so that the caller's own comparison can say
// what differs.
Picture CaptureWhen(::Display* display, Window window,
                    const std::function<bool(const Picture&)>& done) {
  const auto deadline = Clock::now() + kSettle;
  Picture picture = Capture(display, window);
  while (!done(picture) && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    picture = Capture(display, window);
  }
  return picture;
}

// Takes x and y within the window, but the click goes to whatever lies on top at that point. The
// sync means that the server has the events, not that the program has handled them.
void ClickAt(::Display* display, Window window, int x, int y) {
  const Geometry geometry = GeometryOf(display, window);
  XTestFakeMotionEvent(display, -1, geometry.x + x, geometry.y + y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

std::string ClipboardText(::Display* display) {
  // The selection's owner delivers its answer as a property on the asker's window, so one is
  // needed, though it is never mapped.
  const Window requestor =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom into = XInternAtom(display, "SCRKIV_TEST_PASTE", False);
  // The owner takes the selection when it has handled the keys that copy.
  for (auto until = Clock::now() + kPatience;
       XGetSelectionOwner(display, clipboard) == None && Clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  XConvertSelection(display, clipboard, utf8, into, requestor, CurrentTime);
  XFlush(display);
  std::string text;
  const auto deadline = Clock::now() + kPatience;
  XEvent event;
  while (Clock::now() < deadline) {
    // This check does not block, which keeps the deadline in force. The event is sent straight to
    // the requestor, so no event mask has to be selected.
    if (!XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    // None means that the owner refused the conversion, and the text stays empty.
    if (event.xselection.property != None) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      // Reading also deletes the property, which tells the owner that the data has been taken.
      // Data not in 8-bit units is ignored.
      if (XGetWindowProperty(display, requestor, into, 0, 1L << 20, True, AnyPropertyType,
                             &type, &format, &count, &after, &data) == Success &&
          data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
      if (data) XFree(data);
    }
    break;
  }
  XDestroyWindow(display, requestor);
  return text;
}

// With the focus at None the server discards key events until PressKeys sets the focus again.
void LookAway(::Display* display) {
  XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
}

// Takes X keysym names joined by '+'. "Control_L+c" presses Control_L, then c, and releases c
// first, so the modifier is held throughout. Only key codes are sent, so a capital letter needs
// its Shift key named too.
void PressKeys(::Display* display, Window window, const std::string& keys) {
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  std::vector<KeyCode> codes;
  std::stringstream names(keys);
  for (std::string name; std::getline(names, name, '+');)
    codes.push_back(XKeysymToKeycode(display, XStringToKeysym(name.c_str())));
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XSync(display, False);
}

// Asks as a window manager's close button does, and the program decides what to do. Returning does
// not mean that the window has gone; WaitForExit tells when the program has ended.
void RequestClose(::Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace e2e
