// The glycin loader, two ways. Through the real glycin (Debian 13's
// libglycin and its sandbox, as Loupe uses them): every screen layout and
// every art format gives its exact picture at its own size, read back
// through glycin's own API (glycin_read.py), and bad files give glycin's
// loading error with our reason, never a loader that died. This pins
// glycin's loader protocol: a glycin that changes it fails here. Where
// glycin is not installed (Debian 12 has none) those tests say so and are
// skipped. And as glycin's side of the protocol is written here, over
// GDBus, on every release: the messages, the memfd, and how much of a file
// the loader reads.
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pictures.h"
#include "support/art_files.h"
#include "support/commands.h"
#include "support/picture_check.h"
#include "support/plus3dos.h"
#include "support/screen_formula.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool GlycinInstalled() {
  return std::system(
             "/usr/bin/python3 -c \"import gi; gi.require_version('Gly', '1')\" "
             "2>/dev/null") == 0;
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> bytes;
  screen_picture::TPicture expected;
};

// What glycin gave for each file: "WIDTHxHEIGHT" with the picture in
// Out/NAME.rgb, or "error: ...". glycin finds our loader through a
// configuration of its own that names the built one, and types the files
// with the test's MIME database.
std::vector<std::string> ReadThroughGlycin(const TempDir& Dir,
                                           const std::vector<std::string>& Files) {
  const fs::path configuration =
      Dir.path() / "glycin" / "glycin-loaders" / "1+" / "conf.d";
  fs::create_directories(configuration);
  EXPECT_EQ(std::system((Quoted(SCRKIV_GLYCIN_LOADER) + " --configuration " +
                         Quoted(SCRKIV_GLYCIN_LOADER) + " > " +
                         Quoted(configuration / "scrkiv.conf"))
                            .c_str()),
            0);
  std::string command = "GLYCIN_DATA_DIR=" + Quoted(Dir.path() / "glycin") +
                        " XDG_DATA_DIRS=" + Quoted(SCRKIV_TEST_DATA_DIR) +
                        " /usr/bin/python3 " + Quoted(SCRKIV_GLYCIN_READ) + " " +
                        Quoted(Dir.path());
  for (const std::string& file : Files) command += " " + Quoted(file);
  return OutputLines(command + " 2>&1");
}

check::PictureView ViewOf(const screen_picture::TPicture& Picture) {
  return {Picture.Width, Picture.Height,
          [&Picture](int x, int y) { return Picture.At(x, y); }};
}

check::PictureView RgbFile(const std::string& Path, int Width, int Height) {
  std::ifstream in(Path, std::ios::binary);
  auto rgb = std::make_shared<std::vector<std::uint8_t>>(
      std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (rgb->size() !=
      3u * static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height))
    return {};
  return {Width, Height, [rgb, Width](int x, int y) {
            const std::uint8_t* p =
                rgb->data() + 3 * static_cast<std::size_t>(y * Width + x);
            return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
          }};
}

// glycin 1.2 types a file by its first bytes before its name, and takes the
// name only where GIO is unsure: a file whose first 128 bytes hold no
// control character, GIO's rule for text, is text/plain, for which no
// loader is configured. A headerless picture can look so (one of
// ZX-Art's examples does), and glycin then opens it with no loader.
bool LooksLikeText(std::span<const std::uint8_t> Bytes) {
  const auto head = Bytes.first(std::min<std::size_t>(Bytes.size(), 128));
  return std::none_of(head.begin(), head.end(), [](std::uint8_t c) {
    return (c < 0x20 || c == 0x7F) && !(c >= '\t' && c <= '\r') && c != ' ' && c != '\b';
  });
}

class Glycin : public testing::Test {
 protected:
  void SetUp() override {
#ifdef SCRKIV_SANITIZED
    GTEST_SKIP()
        << "a sanitized loader cannot run in glycin's sandbox, which has no /proc";
#endif
    if (!GlycinInstalled())
      GTEST_SKIP() << "glycin is not installed (Debian 12 has none)";
  }
};

// Every screen layout, one behind a +3DOS header, and every art format
// (made files and ZX-Art's examples) at its own size, exactly.
TEST_F(Glycin, ShowsEveryFormatExactly) {
  std::vector<Case> cases;
  for (std::size_t length : {6144u, 6912u, 6976u, 12288u, 12289u, 12352u, 12353u}) {
    const auto bytes = formula::PseudoRandomBytes(length, 95);
    cases.push_back({"screen-" + std::to_string(length) + ".scr", bytes,
                     screen_picture::Decode(bytes)});
  }
  const auto code = formula::PseudoRandomBytes(formula::kScreenBytes, 96);
  cases.push_back({"plus3.scr", plus3dos::Headed(code), screen_picture::Decode(code)});
  for (const art::File& file : art::WithZxArtsExamples(
           SCRKIV_SHARED_DIR "/corpus/zxart",
           [](const std::string& name) { return !name.ends_with(".img"); })) {
    std::string why;
    auto picture =
        pictures::PictureOf(*file.format, file.bytes, pictures::OurPalette(), why);
    ASSERT_TRUE(picture) << file.name << ": " << why;
    cases.push_back({"art-" + file.name, file.bytes, *picture});
  }
  TempDir dir;
  std::vector<std::string> files;
  for (const Case& c : cases) files.push_back(dir.Write(c.name, c.bytes));
  const auto answers = ReadThroughGlycin(dir, files);
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (LooksLikeText(cases[i].bytes)) {
      EXPECT_NE(answers[i].find("Unknown image format: text/plain"), std::string::npos)
          << answers[i];
      continue;
    }
    const auto& expected = cases[i].expected;
    ASSERT_EQ(answers[i],
              std::to_string(expected.Width) + "x" + std::to_string(expected.Height));
    EXPECT_TRUE(
        check::SamePicture(RgbFile((dir.path() / (cases[i].name + ".rgb")).string(),
                                   expected.Width, expected.Height),
                           ViewOf(expected)));
  }
}

// A cut screen, a length no screen has, a file far longer than any, and a
// cut art file: glycin's loading error, with our reason; the loader reads
// no more than the longest file of the type and one byte.
TEST_F(Glycin, BadFilesGiveGlycinsLoadingError) {
  TempDir dir;
  std::vector<std::string> files = {
      dir.Write("cut.scr", formula::PseudoRandomBytes(6000, 97)),
      dir.Write("odd-length.scr", formula::PseudoRandomBytes(7000, 98)),
      dir.Write("cut.mg2", std::vector<std::uint8_t>{'M', 'G', 'H', 1, 2, 0, 0}),
      dir.Write("cut.mc", formula::PseudoRandomBytes(100, 99)),
  };
  const std::string huge = (dir.path() / "huge.scr").string();
  fs::resize_file(dir.Write("huge.scr", {}),
                  std::uintmax_t{256} << 20);  // 256 MiB of zeros
  files.push_back(huge);
  const auto answers = ReadThroughGlycin(dir, files);
  ASSERT_EQ(answers.size(), files.size());
  const char* const reasons[] = {"Not a ZX Spectrum screen file: 6000 bytes",
                                 "Not a ZX Spectrum screen file: 7000 bytes",
                                 "Not a ZX Spectrum MultiArtist picture",
                                 "Not a ZX Spectrum multicolour picture",
                                 "Not a ZX Spectrum screen file: more than 12481 bytes"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_NE(answers[i].find("org.gnome.glycin.Error.LoadingError: " +
                              std::string(reasons[i])),
              std::string::npos)
        << answers[i];
    EXPECT_EQ(answers[i].find("refused system call"), std::string::npos) << answers[i];
  }
}

// ---- glycin's side of the protocol, written here --------------------------

// The loader, started as glycin starts it: a socket on standard input, over
// which this side serves D-Bus with ANONYMOUS authentication only.
class FakeGlycin {
 public:
  FakeGlycin() {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    char* const argv[] = {const_cast<char*>(SCRKIV_GLYCIN_LOADER), nullptr};
    if (::posix_spawn(&pid_, SCRKIV_GLYCIN_LOADER, &actions, nullptr, argv, environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    GSocket* socket = g_socket_new_from_fd(sockets[0], nullptr);
    GSocketConnection* stream = g_socket_connection_factory_create_connection(socket);
    g_object_unref(socket);
    GDBusAuthObserver* observer = g_dbus_auth_observer_new();
    g_signal_connect(observer, "allow-mechanism",
                     G_CALLBACK(+[](GDBusAuthObserver*, const char* mechanism, gpointer) {
                       return gboolean{std::string(mechanism) == "ANONYMOUS"};
                     }),
                     nullptr);
    char* guid = g_dbus_generate_guid();
    connection_ = g_dbus_connection_new_sync(
        G_IO_STREAM(stream), guid,
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_SERVER |
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_ALLOW_ANONYMOUS),
        observer, nullptr, nullptr);
    g_free(guid);
    g_object_unref(observer);
    g_object_unref(stream);
  }
  ~FakeGlycin() {
    if (connection_) g_object_unref(connection_);  // the loader ends with the connection
    if (pid_ > 0) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
  }
  FakeGlycin(const FakeGlycin&) = delete;
  FakeGlycin& operator=(const FakeGlycin&) = delete;

  GDBusConnection* connection() const { return connection_; }

  // Calls Method with Arguments and the descriptors Fds, for its reply or
  // its error.
  GVariant* Call(const char* Method, GVariant* Arguments, const char* ReplyType,
                 GUnixFDList* Fds, GUnixFDList** ReplyFds, GError** Error) const {
    return g_dbus_connection_call_with_unix_fd_list_sync(
        connection_, nullptr, "/org/gnome/glycin", "org.gnome.glycin.Loader", Method,
        Arguments, G_VARIANT_TYPE(ReplyType), G_DBUS_CALL_FLAGS_NONE, 20000, Fds,
        ReplyFds, nullptr, Error);
  }

 private:
  pid_t pid_ = -1;
  GDBusConnection* connection_ = nullptr;
};

GVariant* EmptyDictionary() {
  return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
}

struct InitAnswer {
  std::uint32_t width = 0, height = 0;
  std::string formatName, errorName, message;
  std::size_t bytesTaken = 0;  // of the file, by the loader
};

// Init with a file of Type whose Bytes are offered through a socket, as
// glycin offers them, by a writer that stops when the answer has come.
// glycin hands a blocking descriptor; Late hands a non-blocking one whose
// bytes come only after a pause, which the loader must wait for.
InitAnswer Init(const FakeGlycin& Glycin, const char* Type,
                std::vector<std::uint8_t> Bytes, bool Late = false) {
  int pipe[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe);
  ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
  if (Late) ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&pipe[1], 1);  // takes it
  InitAnswer answer;
  std::atomic<bool> answered = false;
  std::thread writer([&answer, &answered, &Bytes, Late, out = pipe[0]] {
    if (Late) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    while (answer.bytesTaken < Bytes.size() && !answered) {
      pollfd ready{out, POLLOUT, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const std::size_t piece =
          std::min<std::size_t>(Bytes.size() - answer.bytesTaken, 65536);
      const ssize_t put =
          ::send(out, Bytes.data() + answer.bytesTaken, piece, MSG_NOSIGNAL);
      if (put < 0 && errno == EAGAIN) continue;
      if (put <= 0) break;
      answer.bytesTaken += static_cast<std::size_t>(put);
    }
    ::close(out);
  });
  GError* error = nullptr;
  GVariant* reply =
      Glycin.Call("Init", g_variant_new("((hs@a{sv}))", 0, Type, EmptyDictionary()),
                  "((uua{sv}))", fds, nullptr, &error);
  answered = true;
  writer.join();
  g_object_unref(fds);
  if (!reply) {
    char* name = error ? g_dbus_error_get_remote_error(error) : nullptr;
    answer.errorName = name ? name : "(none)";
    if (error) g_dbus_error_strip_remote_error(error);
    answer.message = error ? error->message : "";
    g_free(name);
    g_clear_error(&error);
    return answer;
  }
  GVariant* details = nullptr;
  g_variant_get(reply, "((uu@a{sv}))", &answer.width, &answer.height, &details);
  const char* formatName = nullptr;
  if (g_variant_lookup(details, "format_name", "&s", &formatName))
    answer.formatName = formatName;
  g_variant_unref(details);
  g_variant_unref(reply);
  return answer;
}

struct FrameAnswer {
  std::uint32_t width = 0, height = 0, stride = 0, memoryFormat = 0;
  std::uint64_t delaySeconds = 1;
  std::uint32_t delayNanoseconds = 1;
  std::vector<std::uint8_t> texture;
  bool sealable = false;
  std::string errorName;
};

FrameAnswer Frame(const FakeGlycin& Glycin) {
  FrameAnswer answer;
  GUnixFDList* fds = nullptr;
  GError* error = nullptr;
  GVariant* reply = Glycin.Call("Frame", g_variant_new("(@a{sv})", EmptyDictionary()),
                                "((uuuuh(tu)a{sv}))", nullptr, &fds, &error);
  if (!reply) {
    char* name = error ? g_dbus_error_get_remote_error(error) : nullptr;
    answer.errorName = name ? name : "(none)";
    g_free(name);
    g_clear_error(&error);
    return answer;
  }
  gint32 index = -1;
  GVariant* details = nullptr;
  g_variant_get(reply, "((uuuuh(tu)@a{sv}))", &answer.width, &answer.height,
                &answer.stride, &answer.memoryFormat, &index, &answer.delaySeconds,
                &answer.delayNanoseconds, &details);
  g_variant_unref(details);
  g_variant_unref(reply);
  const int fd = fds ? g_unix_fd_list_get(fds, index, nullptr) : -1;
  if (fds) g_object_unref(fds);
  if (fd < 0) return answer;
  // glycin seals the memfd before it maps it.
  answer.sealable =
      ::fcntl(fd, F_ADD_SEALS,
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
  std::uint8_t buffer[4096];
  for (ssize_t got; (got = ::pread(fd, buffer, sizeof buffer,
                                   static_cast<off_t>(answer.texture.size()))) > 0;)
    answer.texture.insert(answer.texture.end(), buffer, buffer + got);
  ::close(fd);
  return answer;
}

// glycin's MemoryFormat::R8g8b8.
constexpr std::uint32_t kR8G8B8 = 7;

// A screen and an art picture: the size first, then the frame, 8-bit RGB
// rows in a memfd glycin can seal, still (no delay), the exact picture.
TEST(GlycinProtocol, InitThenFrameGiveThePicture) {
  struct Row {
    const char* type;
    std::vector<std::uint8_t> bytes;
    const char* formatName;
  };
  const auto screen = formula::PseudoRandomBytes(12289, 60);  // Timex hi-res, 512 x 384
  const auto made = art::OneOfEach();
  const auto found = std::ranges::find_if(
      made, [](const art::File& file) { return file.format == &art::Format("mg"); });
  ASSERT_NE(found, made.end());
  const art::File& mg2 = *found;
  const Row rows[] = {{"image/x-zx-spectrum-screen", screen, "ZX Spectrum screen"},
                      {"image/x-mg2", mg2.bytes, "ZX Spectrum MultiArtist picture"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    std::string why;
    const auto expected =
        std::string(row.type) == "image/x-mg2"
            ? *pictures::PictureOf(*mg2.format, row.bytes, pictures::OurPalette(), why)
            : screen_picture::Decode(row.bytes);
    FakeGlycin glycin;
    ASSERT_NE(glycin.connection(), nullptr) << "no connection with the loader";
    const InitAnswer init = Init(glycin, row.type, row.bytes);
    ASSERT_EQ(init.errorName, "") << init.message;
    EXPECT_EQ(init.width, static_cast<std::uint32_t>(expected.Width));
    EXPECT_EQ(init.height, static_cast<std::uint32_t>(expected.Height));
    EXPECT_EQ(init.formatName, row.formatName);
    const FrameAnswer frame = Frame(glycin);
    ASSERT_EQ(frame.errorName, "");
    EXPECT_EQ(frame.memoryFormat, kR8G8B8);
    EXPECT_EQ(frame.stride, 3 * frame.width);
    EXPECT_EQ(frame.delaySeconds, 0u);
    EXPECT_EQ(frame.delayNanoseconds, 0u);
    EXPECT_TRUE(frame.sealable);
    auto texture = std::make_shared<std::vector<std::uint8_t>>(frame.texture);
    const int width = static_cast<int>(frame.width);
    ASSERT_EQ(texture->size(), std::size_t{frame.stride} * frame.height);
    EXPECT_TRUE(check::SamePicture(
        {width, static_cast<int>(frame.height),
         [texture, width](int x, int y) {
           const std::uint8_t* p =
               texture->data() + 3 * static_cast<std::size_t>(y * width + x);
           return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
         }},
        ViewOf(expected)));
  }
}

// Refusals are glycin's loading error with the reason; a file far longer
// than the type's longest is not read to its end; a Frame with no picture
// and a type the loader does not read are refused too. A file whose bytes
// come late is not refused.
TEST(GlycinProtocol, RefusalsAreLoadingErrors) {
  const std::string loadingError = "org.gnome.glycin.Error.LoadingError";
  {
    FakeGlycin glycin;
    const InitAnswer cut =
        Init(glycin, "image/x-zx-spectrum-screen", formula::PseudoRandomBytes(6000, 61));
    EXPECT_EQ(cut.errorName, loadingError);
    EXPECT_EQ(cut.message,
              "Not a ZX Spectrum screen file: 6000 bytes, which is no screen's length");
    EXPECT_EQ(Frame(glycin).errorName, loadingError) << "a frame of no picture";
  }
  {
    FakeGlycin glycin;
    const InitAnswer huge = Init(glycin, "image/x-zx-spectrum-screen",
                                 std::vector<std::uint8_t>(64 << 20, 0));
    EXPECT_EQ(huge.errorName, loadingError);
    EXPECT_EQ(huge.message, "Not a ZX Spectrum screen file: more than 12481 bytes");
    EXPECT_LT(huge.bytesTaken, std::size_t{4} << 20)
        << "the loader reads the longest screen and a byte; the rest is the sockets' "
           "buffers";
  }
  {
    FakeGlycin glycin;
    const InitAnswer late =
        Init(glycin, "image/x-zx-spectrum-screen",
             formula::PseudoRandomBytes(formula::kScreenBytes, 64), true);
    EXPECT_EQ(late.errorName, "")
        << "bytes that come late are waited for: " << late.message;
    EXPECT_EQ(late.width, 256u);
  }
  {
    FakeGlycin glycin;
    const InitAnswer other =
        Init(glycin, "image/png", formula::PseudoRandomBytes(100, 62));
    EXPECT_EQ(other.errorName, loadingError);
    EXPECT_EQ(other.message, "Not a type this loader reads: image/png");
  }
}

}  // namespace
