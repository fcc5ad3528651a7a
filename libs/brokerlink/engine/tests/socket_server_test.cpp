// The receive-only socket server as a user runs it: brokerlink-serve on a
// free loopback port, plain POSIX clients, what it prints compared with what
// the clients sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <vector>

#include "brokerlink/engine/socket_server.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suitesrv.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// True at most every `gap` (a step a waiting loop repeats, not at every poll).
struct Pace {
  // Starts at the clock's zero point, so the first call is due straight away.
  std::chrono::steady_clock::time_point next{};
  bool Due(std::chrono::milliseconds gap = std::chrono::milliseconds(100)) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next) return false;
    // The gap counts from this call, not from the missed due time, so a late poll is not followed
    // by a burst of catch-up steps.
    next = now + gap;
    return true;
  }
};

// A loopback client: connected at once, its own port known.
struct Client {
  int fd = -1;
  int port = 0;
  // A failed connect leaves fd at -1 and port at 0; the constructor reports nothing itself, so
  // callers look at fd.
  explicit Client(int serverPort) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(serverPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      // Marks the descriptor as closed, so the destructor does not close the same number a second
      // time after it may have been reused.
      fd = -1;
      return;
    }
    // The system chose the local port during connect. The server prints it as the sender's port,
    // which is how Received can tell the clients apart.
    sockaddr_in self{};
    socklen_t len = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    port = ntohs(self.sin_port);
  }
  ~Client() { Close(); }
  // MSG_NOSIGNAL turns a send on a closed connection into an error result; otherwise SIGPIPE would
  // end the whole test program. The assertion leaves just this function, not the calling test.
  void Send(const std::string& data) const { ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size())); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // True when the server closed this connection (a read gives 0 or fails).
  bool ClosedByServer() const {
    char c;
    // The read blocks until the server closes or sends, so this belongs where a close is expected.
    // A client that never connected also gives true, since reading from -1 fails.
    const ssize_t n = ::recv(fd, &c, 1, 0);
    return n <= 0;
  }
};

// brokerlink-serve on a free loopback port; its output in files.
class Serve {
 public:
  // Returns once the server is listening or the attempts are used up; tests check running() before
  // they go on.
  explicit Serve(const std::string& root, std::vector<std::string> extra = {}) {
    m_out = root + "/out.log";
    m_err = root + "/err.log";
    // The two streams go to separate files: Lines and Count read the output, while the wait for
    // the start reads the error file.
    const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt) {
      m_port = plat::FreeLoopbackPort();
      std::vector<std::string> args{"--port", std::to_string(m_port)};
      args.insert(args.end(), extra.begin(), extra.end());
      plat::ProcessOptions options;
      options.stdoutFd = out;
      options.stderrFd = err;
      const auto started = plat::StartProcess(suitetest::BuiltSuiteDir() + "/brokerlink-serve", args, options);
      // A program that cannot be started at all would not start on another port either, so there
      // is no further attempt.
      if (!started.ok()) break;
      m_pid = started.pid;
      // The wait also ends when the process exits, so a port that could not be bound does not cost
      // the full 30 seconds. The text is then read again to tell the two outcomes apart; the
      // refusal says "cannot listen on", which does not contain "listening on".
      if (!suitetest::WaitUntil([&] { return Err().find("listening on") != std::string::npos || !plat::ProcessRunning(m_pid); },
                                seconds(30)) ||
          Err().find("listening on") == std::string::npos) {
        plat::StopProcess(m_pid);
        m_pid = -1;  // the port was taken meanwhile: another one
      }
    }
    ::close(out);
    ::close(err);
  }
  ~Serve() {
    // A Serve is a local of the test body, so its process is stopped before TearDown removes the
    // directory with its files.
    if (m_pid > 0) plat::StopProcess(m_pid);
  }
  int port() const { return m_port; }
  bool running() const { return m_pid > 0; }
  std::string Out() const { return plat::ReadWholeFile(m_out).value_or(""); }
  std::string Err() const { return plat::ReadWholeFile(m_err).value_or(""); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = Out();
    size_t start = 0;
    // Only text closed by a line feed counts. A line still being written is left for the next poll
    // and cannot be compared half finished.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : Lines()) n += l == line ? 1 : 0;
    return n;
  }
  // `times` is a lower bound on the total so far. It matters for lines that name no client, such
  // as the one for a closed socket.
  bool WaitForLine(const std::string& line, int times = 1) const {
    return suitetest::WaitUntil([&] { return Count(line) >= times; }, seconds(30));
  }

 private:
  std::string m_out, m_err;
  int m_port = 0;
  pid_t m_pid = -1;
};

std::string Received(const Client& c, const std::string& data) {
  return "socket:IP[127.0.0.1:" + std::to_string(c.port) + "] send data[" + data + "]";
}

class BrokerlinkSocketServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs that run side by side out of each
    // other's files.
    root = (fs::temp_directory_path() / ("blss_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root;
};

TEST_F(BrokerlinkSocketServer, PrintsWhatEachClientSendsAndWhenItGoes) {
  Serve serve(root);
  ASSERT_TRUE(serve.running()) << serve.Err();
  Client a(serve.port()), b(serve.port());
  ASSERT_GE(a.fd, 0);
  ASSERT_GE(b.fd, 0);
  a.Send("hello");
  // Waiting before a's next send matters: TCP keeps no message borders, and two quick sends could
  // arrive in one receive and be printed as one line.
  ASSERT_TRUE(serve.WaitForLine(Received(a, "hello"))) << serve.Out();
  // A NUL ends what is printed of a receive; control bytes come escaped.
  b.Send(std::string("ab\0cd", 5));
  ASSERT_TRUE(serve.WaitForLine(Received(b, "ab"))) << serve.Out();
  a.Send("x\ty\x01\\z\n");
  // Tab, 0x01 and line feed become hex escapes and the backslash is doubled. Escaping the line
  // feed keeps one receive on one output line.
  ASSERT_TRUE(serve.WaitForLine(Received(a, "x\\x09y\\x01\\\\z\\x0A"))) << serve.Out();
  // A clean close: one line; the other client is still served.
  a.Close();
  ASSERT_TRUE(serve.WaitForLine("there is a socket away")) << serve.Out();
  b.Send("still");
  ASSERT_TRUE(serve.WaitForLine(Received(b, "still"))) << serve.Out();
  EXPECT_EQ(serve.Count("there is a socket away"), 1);
  // Nothing is ever written back.
  ::shutdown(b.fd, SHUT_WR);
  // Shutting down just the sending side tells the server that b is done while b can still read.
  // Two lines are awaited because a's close printed the first.
  ASSERT_TRUE(serve.WaitForLine("there is a socket away", 2));
  char c;
  // 0 means an orderly close with no byte before it; any byte sent back would give 1.
  EXPECT_EQ(::recv(b.fd, &c, 1, 0), 0);
}

TEST_F(BrokerlinkSocketServer, ALongSendComesInPiecesOfAtMost1024BytesThatMakeTheWhole) {
  Serve serve(root);
  ASSERT_TRUE(serve.running()) << serve.Err();
  Client a(serve.port());
  std::string data;
  // Letters need no escaping, so the length of a printed piece equals the number of bytes
  // received.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>('a' + i % 26);
  a.Send(data);
  const std::string head = "socket:IP[127.0.0.1:" + std::to_string(a.port) + "] send data[";
  std::string joined;
  // Where the stream is cut is up to TCP, so neither the number of pieces nor their sizes are
  // fixed. Each poll reads the whole output again, hence the clearing.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    joined.clear();
    for (const auto& line : serve.Lines()) {
      if (line.rfind(head, 0) != 0 || line.back() != ']') continue;
      const std::string piece = line.substr(head.size(), line.size() - head.size() - 1);
      EXPECT_LE(piece.size(), 1024u);
      joined += piece;
    }
    // Accepts more than was sent, so surplus output ends the wait and shows up in the comparison
    // below instead of as a timeout.
    return joined.size() >= data.size();
  }, seconds(30)));
  EXPECT_EQ(joined, data);
}

TEST_F(BrokerlinkSocketServer, TwoServersOnTwoPortsBothPrint) {
  // Each Serve truncates out.log and err.log in its directory, so two servers need two
  // directories.
  fs::create_directories(root + "/one");
  fs::create_directories(root + "/two");
  Serve one(root + "/one"), two(root + "/two");
  ASSERT_TRUE(one.running() && two.running());
  ASSERT_NE(one.port(), two.port());
  Client a(one.port()), b(two.port());
  a.Send("to one");
  b.Send("to two");
  ASSERT_TRUE(one.WaitForLine(Received(a, "to one"))) << one.Out();
  ASSERT_TRUE(two.WaitForLine(Received(b, "to two"))) << two.Out();
  EXPECT_EQ(one.Out().find("to two"), std::string::npos);
}

TEST_F(BrokerlinkSocketServer, ConnectionsOverTheCapAreRefusedAndAcceptingGoesOn) {
  // The cap comes from the library's settings file.
  const std::string settings = root + "/brokerlink.json";
  ASSERT_TRUE(plat::WriteFileAtomic(settings, R"({"SocketServerMaxConnections":20})"));
  // Set before the server is started, because the process takes the path from its environment.
  suitetest::ScopedEnv env("BROKERLINK_CONFIG", settings.c_str());
  Serve serve(root);
  ASSERT_TRUE(serve.running()) << serve.Err();
  // A Client closes its descriptor when destroyed. Held by pointer, it stays in place while the
  // vector grows.
  std::vector<std::unique_ptr<Client>> kept;
  for (int i = 0; i < 20; ++i) {
    kept.push_back(std::make_unique<Client>(serve.port()));
    kept.back()->Send("k");
  }
  // A connect can succeed before the server has accepted it. The printed line proves that the
  // twentieth client is being served, so the cap is reached before the extra ones come.
  ASSERT_TRUE(serve.WaitForLine(Received(*kept.back(), "k")));
  // 200 more: each is taken and closed at once.
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    Client extra(serve.port());
    if (extra.fd < 0 || extra.ClosedByServer()) ++refused;
  }
  EXPECT_EQ(refused, 200);
  // One goes, a new one is served.
  kept.front()->Close();
  ASSERT_TRUE(serve.WaitForLine("there is a socket away"));
  Client late(serve.port());
  Pace pace;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    // The sends are spaced out because two of them taken in one receive would print "latelate",
    // which the count does not match.
    if (pace.Due(std::chrono::milliseconds(500))) late.Send("late");
    return serve.Count(Received(late, "late")) > 0;
  }, seconds(30)));
}

TEST_F(BrokerlinkSocketServer, APortInUseIsOneLineAndExitOne) {
  Serve first(root);
  ASSERT_TRUE(first.running());
  std::string output;
  const int status = plat::RunProgram(suitetest::BuiltSuiteDir() + "/brokerlink-serve",
                                      {"--port", std::to_string(first.port())}, output, true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output, "brokerlink: cannot listen on 127.0.0.1:" + std::to_string(first.port()) +
                        ": Address already in use\n");
  // An argument that is no port number ends with 2, apart from the 1 of a port that cannot be
  // bound.
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltSuiteDir() + "/brokerlink-serve", {"--port", "x"}, output, true), 2);
}

TEST_F(BrokerlinkSocketServer, PrintableEscapesWhatIsNotPrintableAndStopsAtNul) {
  using brokerlink::SocketServer;
  const struct {
    std::string in, out;
  } rows[] = {
      {"hello", "hello"},
      {std::string("a\0b", 3), "a"},
      {"\x7f\x80\xff", "\\x7F\\x80\\xFF"},
      {"back\\slash", "back\\\\slash"},
      {"\r\n", "\\x0D\\x0A"},
      {" ~", " ~"},
  };
  // Blank and "~" are the two ends of the printable range, and 0x7F lies just beyond it. Bytes
  // from 0x80 up must give exactly two hex digits, also where char is signed.
  for (const auto& r : rows) EXPECT_EQ(SocketServer::Printable(r.in.data(), r.in.size()), r.out);
  // In process: a stop ends and joins both threads with clients connected.
  std::vector<std::string> lines;
  // The server prints from its own thread while the test polls the list, so both sides take this
  // lock.
  std::mutex lock;
  SocketServer::Options options;
  options.print = [&](const std::string& line) {
    std::lock_guard guard(lock);
    lines.push_back(line);
  };
  SocketServer server(options);
  std::string error;
  // Port 0 lets the system pick a free port, which Port() then reports.
  ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
  Client c(server.Port());
  c.Send("in");
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return !lines.empty();
  }, seconds(30)));
  server.Stop();
  // Returns only because Stop closed the connection; the blocking read would otherwise wait on.
  EXPECT_TRUE(c.ClosedByServer());
  SocketServer bad;
  EXPECT_FALSE(bad.Start("not-an-address", 0, error));
  EXPECT_NE(error.find("not-an-address:0"), std::string::npos) << error;
}

}  // namespace
