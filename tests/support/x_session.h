// End-to-end test support: a private X server, the viewer run in it, and the
// ways a person meets its window (look at its pixels, click, type, close).
#pragma once

// gtest before Xlib, whose macros (None, Bool, ...) clash with gtest's names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
// How long to wait for a window or an exit before calling it a failure: the
// viewer needs about a second in a sanitizer build, several on a machine
// busy with other builds.
inline constexpr std::chrono::milliseconds kPatience = 20s;
// How long a window that is already there may take to show what it must:
// the picture is decoded before the window is first shown.
inline constexpr std::chrono::milliseconds kSettle = 5s;
// How long one test may run before it is ended with a report of where it
// stands: half the test runner's bound, which would end it without a word.
inline constexpr std::chrono::seconds kHangReport = 300s;

// Xvfb on a free display number, with no window manager. -noreset keeps it
// up between clients, so a client that connects as the last one leaves is
// not refused.
class XServer {
 public:
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }  // as ":3"
  ::Display* Connection() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  ::Display* display_ = nullptr;
};

struct RunOptions {
  bool asNobody = false;                           // give up root before exec
  int stdinFd = -1;                                // -1: /dev/null
  std::vector<std::string> wrapper = {};           // a command to run the viewer under
  std::string display = {};                        // empty: the server's
  std::string stderrPath = {};                     // empty: captured, and must stay empty
  std::chrono::milliseconds patience = kPatience;  // for its window and its exit
  std::vector<std::string> environment = {};       // NAME=value, added
  std::string program = {};                        // empty: the viewer
};

// The viewer binary run with arguments on a server; killed if still running
// when the object goes. The viewer writes nothing to the console: anything it
// printed on standard output or standard error is a test failure.
class Viewer {
 public:
  Viewer(const XServer& server, const std::vector<std::string>& arguments,
         const RunOptions& options = {});
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  pid_t Pid() const { return pid_; }
  std::chrono::milliseconds Patience() const { return patience_; }
  // The exit status, or nothing if it was still running after its patience
  // or died from a signal.
  std::optional<int> WaitForExit();
  bool Running();

 private:
  pid_t pid_ = -1;
  bool ownGroup_ = false;  // its helpers share its process group
  std::optional<int> status_;
  std::chrono::milliseconds patience_;
  std::string copies_;     // a folder of copies for an unprivileged run, if any
  std::string stdoutLog_;  // where its output goes
  std::string stderrLog_;  // empty when the test reads standard error itself
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows top to bottom
  std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y * width + x)];
  }
};

// A window manager (the command, as {"openbox", "--sm-disable"}) running on
// the server until the object goes; ready once it puts new windows in frames.
class WindowManager {
 public:
  WindowManager(const XServer& server, const std::vector<std::string>& command);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// A mapped client window of process pid whose title is title, or begins with
// title and a blank, at the top level or inside a window manager's frame;
// pid 0 matches any process.
std::optional<Window> FindWindow(::Display* display, pid_t pid, const std::string& title);
// Polls until FindWindow succeeds or patience runs out.
std::optional<Window> WaitForWindow(::Display* display, pid_t pid,
                                    const std::string& title,
                                    std::chrono::milliseconds patience = kPatience);

std::string Title(::Display* display, Window window);
// Size of the window's client area, and its position on the screen.
struct Geometry {
  int x, y, width, height;
};
Geometry GeometryOf(::Display* display, Window window);
// The names of the atoms in a window's property of type ATOM, as
// _NET_WM_STATE.
std::vector<std::string> AtomNames(::Display* display, Window window,
                                   const std::string& property);
// The window's _NET_WM_ICON as it stands: for each image its width, its
// height and a 0xAARRGGBB word a pixel.
std::vector<unsigned long> IconWords(::Display* display, Window window);
// The sizes of the images in the window's _NET_WM_ICON.
std::vector<std::pair<int, int>> IconSizes(::Display* display, Window window);

// What the window shows now, from the screen.
Picture Capture(::Display* display, Window window);
// Captures until done(picture) holds or kSettle runs out; the last capture.
Picture CaptureWhen(::Display* display, Window window,
                    const std::function<bool(const Picture&)>& done);

void ClickAt(::Display* display, Window window, int x, int y);
// The text that the owner of the CLIPBOARD selection gives as UTF-8, once
// somebody owns it; empty when nobody does or no answer came.
std::string ClipboardText(::Display* display);
// Moves the pointer to the screen's top-left corner and gives no window the
// keyboard focus, so that nothing shows hover or focus.
void LookAway(::Display* display);
// Gives the window the keyboard focus, then presses and releases the keys
// together, as "Alt_L+a" or "Return".
void PressKeys(::Display* display, Window window, const std::string& keys);
// Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
void RequestClose(::Display* display, Window window);

}  // namespace e2e
