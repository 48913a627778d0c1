// The glycin loader of ZX Spectrum pictures, for the image viewers that
// read images through glycin (GNOME's Image Viewer, Loupe). glycin starts
// it in its sandbox with a socket on standard input, over which the two
// speak D-Bus peer to peer: glycin serves, the loader is the client, with
// ANONYMOUS authentication. The loader's object, /org/gnome/glycin,
// answers the org.gnome.glycin.Loader interface of glycin's protocol 1+:
//   Init((fd, type, details)): the file's bytes come through the socket fd,
//     and the answer is the picture's size;
//   Frame(request): the answer is the picture, 8-bit RGB rows in a memfd
//     that glycin seals and maps.
// Bad bytes are answered with glycin's own error,
// org.gnome.glycin.Error.LoadingError, and the reason.
//
// Usage: scrkiv-glycin-loader                     (as glycin runs it)
//        scrkiv-glycin-loader --configuration EXEC (prints glycin's
//                                configuration for a loader at EXEC)
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "readers.h"

namespace {

constexpr const char* kObjectPath = "/org/gnome/glycin";
constexpr const char* kLoadingError = "org.gnome.glycin.Error.LoadingError";
// glycin's MemoryFormat::R8g8b8.
constexpr guint32 kR8G8B8 = 7;

constexpr const char* kInterface = R"xml(
<node>
  <interface name="org.gnome.glycin.Loader">
    <method name="Init">
      <arg name="init_request" type="(hsa{sv})" direction="in"/>
      <arg type="(uua{sv})" direction="out"/>
    </method>
    <method name="Frame">
      <arg name="frame_request" type="a{sv}" direction="in"/>
      <arg type="(uuuuh(tu)a{sv})" direction="out"/>
    </method>
  </interface>
</node>)xml";

struct TUnref {
  void operator()(gpointer Object) const { g_object_unref(Object); }
};
template <typename T>
using TRef = std::unique_ptr<T, TUnref>;

struct TFd {
  int Fd = -1;
  explicit TFd(int Value) : Fd(Value) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// The picture Init decoded, which Frame hands over.
struct TLoaded {
  std::optional<screen_picture::TPicture> Picture;
};

// Reads the file's bytes from Fd, at most Limit of them and one more to
// tell a longer file; nothing on a read error.
std::optional<std::vector<std::uint8_t>> ReadAtMost(int Fd, std::size_t Limit) {
  std::vector<std::uint8_t> bytes(Limit + 1);
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t got = ::read(Fd, bytes.data() + total, bytes.size() - total);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // A descriptor handed over non-blocking: wait for its next bytes.
      pollfd ready{Fd, POLLIN, 0};
      if (errno == EAGAIN && ::poll(&ready, 1, -1) >= 0) continue;
      return std::nullopt;
    }
    total += static_cast<std::size_t>(got);
  }
  bytes.resize(total);
  return bytes;
}

// The picture the file's bytes hold, or the reason for glycin.
std::optional<screen_picture::TPicture> Load(int Fd, const std::string& MimeType,
                                             std::string& Why) {
  const std::size_t limit = glycin_loader::LargestFile(MimeType);
  if (limit == 0) {
    Why = "Not a type this loader reads: " + MimeType;
    return std::nullopt;
  }
  const auto bytes = ReadAtMost(Fd, limit);
  if (!bytes) {
    Why = std::string("The file could not be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (bytes->size() > limit) {
    Why = glycin_loader::TooLong(MimeType);
    return std::nullopt;
  }
  return glycin_loader::PictureOf(MimeType, *bytes, Why);
}

void Init(TLoaded& Loaded, GVariant* Parameters, GDBusMethodInvocation* Invocation) {
  gint32 index = -1;
  const char* mimeType = nullptr;
  GVariant* details = nullptr;
  g_variant_get(Parameters, "((h&s@a{sv}))", &index, &mimeType, &details);
  g_variant_unref(details);
  GUnixFDList* fds =
      g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(Invocation));
  const TFd fd(fds ? g_unix_fd_list_get(fds, index, nullptr) : -1);
  if (fd.Fd < 0) {
    g_dbus_method_invocation_return_dbus_error(Invocation, kLoadingError,
                                               "No file was handed over");
    return;
  }
  std::string why;
  Loaded.Picture = Load(fd.Fd, mimeType, why);
  if (!Loaded.Picture) {
    g_dbus_method_invocation_return_dbus_error(Invocation, kLoadingError, why.c_str());
    return;
  }
  GVariantBuilder info;
  g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(
      &info, "{sv}", "format_name",
      g_variant_new_string(glycin_loader::FormatName(mimeType).c_str()));
  g_variant_builder_add(&info, "{sv}", "transformations_applied",
                        g_variant_new_boolean(FALSE));
  g_dbus_method_invocation_return_value(
      Invocation,
      g_variant_new("((uua{sv}))", static_cast<guint32>(Loaded.Picture->Width),
                    static_cast<guint32>(Loaded.Picture->Height), &info));
}

// A memfd that holds the picture's rows, 8-bit R, G, B; -1 on failure.
int PixelsInMemory(const screen_picture::TPicture& Picture) {
  const int fd = ::memfd_create("scrkiv-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(Picture.Width));
  for (int y = 0; y < Picture.Height; ++y) {
    screen_picture::RowAsRgb(Picture, y, row.data());
    for (std::size_t written = 0; written < row.size();) {
      const ssize_t put = ::write(fd, row.data() + written, row.size() - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ::close(fd);
        return -1;
      }
      written += static_cast<std::size_t>(put);
    }
  }
  return fd;
}

void Frame(const TLoaded& Loaded, GDBusMethodInvocation* Invocation) {
  if (!Loaded.Picture) {
    g_dbus_method_invocation_return_dbus_error(Invocation, kLoadingError,
                                               "No picture was loaded");
    return;
  }
  const screen_picture::TPicture& picture = *Loaded.Picture;
  const TFd pixels(PixelsInMemory(picture));
  TRef<GUnixFDList> fds(g_unix_fd_list_new());
  if (pixels.Fd < 0 || g_unix_fd_list_append(fds.get(), pixels.Fd, nullptr) != 0) {
    g_dbus_method_invocation_return_dbus_error(Invocation, kLoadingError,
                                               "No memory for the picture");
    return;
  }
  const auto width = static_cast<guint32>(picture.Width);
  // No delay, (0 s, 0 ns): a still picture. No details.
  g_dbus_method_invocation_return_value_with_unix_fd_list(
      Invocation,
      g_variant_new("((uuuuh(tu)@a{sv}))", width, static_cast<guint32>(picture.Height),
                    3 * width, kR8G8B8, 0, guint64{0}, 0u,
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      fds.get());
}

void MethodCall(GDBusConnection*, const char*, const char*, const char*,
                const char* Method, GVariant* Parameters,
                GDBusMethodInvocation* Invocation, gpointer Data) {
  auto& loaded = *static_cast<TLoaded*>(Data);
  if (std::strcmp(Method, "Init") == 0)
    Init(loaded, Parameters, Invocation);
  else
    Frame(loaded, Invocation);
}

// The socket on standard input as a GSocket. glycin's sandbox refuses the
// calls that GLib asks a socket it is handed what it is with (getsockopt,
// getsockname), so the GSocket is made as a new local stream socket, and
// standard input put in its place: the new socket's descriptor is closed,
// and dup takes the lowest free one, which is that.
TRef<GSocket> StandardInputSocket(GError** Error) {
  TRef<GSocket> socket(g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_DEFAULT, Error));
  if (!socket) return nullptr;
  const int fd = g_socket_get_fd(socket.get());
  ::close(fd);
  if (::dup(STDIN_FILENO) != fd) {
    g_set_error_literal(Error, G_IO_ERROR, G_IO_ERROR_FAILED,
                        "standard input is not a socket");
    return nullptr;
  }
  return socket;
}

// Glycin's end of the socket on standard input, as a D-Bus connection whose
// messages wait until the object is there to answer them.
TRef<GDBusConnection> ConnectToGlycin(GError** Error) {
  TRef<GSocket> socket = StandardInputSocket(Error);
  if (!socket) return nullptr;
  TRef<GSocketConnection> stream(
      g_socket_connection_factory_create_connection(socket.get()));
  return TRef<GDBusConnection>(g_dbus_connection_new_sync(
      G_IO_STREAM(stream.get()), nullptr,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_DELAY_MESSAGE_PROCESSING),
      nullptr, nullptr, Error));
}

// glycin's sandbox answers a system call it does not allow with SIGSYS, and
// skips it. The loader then fails that call, with ENOSYS, and says which it
// was on standard error, which glycin shows with its error; exiting, which
// the sandbox does not allow either, ends the process as glycin itself
// would.
void RefusedCall(int, siginfo_t* Info, void* Context) {
  const int call = Info->si_syscall;
  if (call == SYS_exit_group) ::syscall(SYS_tgkill, ::getpid(), ::gettid(), SIGKILL);
  static_cast<ucontext_t*>(Context)->uc_mcontext.gregs[REG_RAX] = -ENOSYS;
  // GLib asks for the peer's credentials with the socket (SO_PASSCRED),
  // which the loader never needs.
  if (call == SYS_setsockopt) return;
  char note[96];
  const int length =
      std::snprintf(note, sizeof note,
                    "scrkiv-glycin-loader: the sandbox refused system call %d\n", call);
  if (length > 0) (void)!::write(STDERR_FILENO, note, static_cast<std::size_t>(length));
}

void FailRefusedCalls() {
  struct sigaction action {};
  action.sa_sigaction = RefusedCall;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSYS, &action, nullptr);
}

int Serve() {
  FailRefusedCalls();
  GError* error = nullptr;
  const auto connection = ConnectToGlycin(&error);
  if (!connection) {
    std::fprintf(stderr, "scrkiv-glycin-loader: no connection to glycin: %s\n",
                 error->message);
    g_error_free(error);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  TLoaded loaded;
  const GDBusInterfaceVTable vtable{MethodCall, nullptr, nullptr, {}};
  g_dbus_connection_register_object(connection.get(), kObjectPath, node->interfaces[0],
                                    &vtable, &loaded, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // glycin closes the socket when it is done, or kills the loader.
  g_signal_connect_swapped(connection.get(), "closed", G_CALLBACK(g_main_loop_quit),
                           loop);
  g_dbus_connection_start_message_processing(connection.get());
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--configuration") == 0) {
    std::fputs(glycin_loader::Configuration(argv[2]).c_str(), stdout);
    return 0;
  }
  if (argc != 1) {
    std::fputs("Usage: scrkiv-glycin-loader (run by glycin)\n", stderr);
    return 2;
  }
  return Serve();
}
