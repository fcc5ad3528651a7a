// smtpsink: a small SMTP server for the tests. It listens on 127.0.0.1 (a
// free port unless one is given), writes the port to the ready file, and
// keeps each session's transcript (session-N.txt) and each accepted message
// (message-N.eml, dot-stuffing undone) in the output folder. Sessions are
// served one after the other.
//
//   smtpsink --out DIR --ready FILE [--port P] [--refuse-auth] [--close-after-mail]
//            [--delay-ms N] [--quit-421]
//
// --refuse-auth answers AUTH with 535; --close-after-mail closes the
// connection after MAIL FROM; --delay-ms waits before every reply; --quit-421
// answers QUIT with 421 instead of 221. It offers AUTH LOGIN PLAIN and no
// STARTTLS. Ends on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/cli.h"
#include "platform/fileio.h"

namespace {

std::atomic<bool> g_stop{false};

struct Options {
  std::string out, ready;
  int port = 0;
  bool refuseAuth = false;
  bool closeAfterMail = false;
  bool quit421 = false;
  int delayMs = 0;
};

// Checked only while no line end is buffered and before each read, so the buffer can pass this by
// up to one 4096-byte chunk.
constexpr std::size_t kLineMax = 64 * 1024;
constexpr std::size_t kMessageMax = 16u << 20;

// One client connection from greeting to close. Call Run once: it closes the socket it was given.
// The options are held by reference and must outlive the session, as main's do.
class Session {
 public:
  Session(int fd, const Options& o, int number) : m_fd(fd), m_o(o), m_number(number) {}

  void Run() {
    Reply("220 smtpsink ready");
    std::string line;
    // Also ends when ReadLine fails, so a client that just hangs up still has its transcript
    // written below. No mail state is kept: RCPT or DATA is answered even without a MAIL before
    // it.
    while (ReadLine(line)) {
      m_transcript += "C: " + line + "\n";
      // With no space, find gives npos and the whole line is the verb; "mail FROM:<a>" gives
      // "MAIL" after the next step, whose cast keeps toupper defined for bytes above 127.
      std::string verb = line.substr(0, line.find(' '));
      for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (verb == "EHLO") {
        Reply("250-smtpsink\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME");
      } else if (verb == "HELO") {
        Reply("250 smtpsink");
      } else if (verb == "AUTH") {
        if (!Auth(line)) break;
      } else if (verb == "MAIL") {
        Reply("250 OK");
        // The client already has its 250, so it meets the loss between two commands, not in place
        // of the answer to MAIL.
        if (m_o.closeAfterMail) break;
      } else if (verb == "RCPT") {
        Reply("250 OK");
      } else if (verb == "DATA") {
        Reply("354 end with .");
        // A lost connection or a message over kMessageMax ends the session with no final reply.
        // Data writes the file before it returns, so that step comes ahead of the 250.
        if (!Data()) break;
        Reply("250 accepted");
      } else if (verb == "RSET" || verb == "NOOP") {
        Reply("250 OK");
      } else if (verb == "QUIT") {
        Reply(m_o.quit421 ? "421 closing" : "221 bye");
        break;
      } else {
        Reply("502 not implemented");
      }
    }
    ::close(m_fd);
    // Written after the close, so a test that sees the connection end may still have to wait for
    // this file.
    plat::WriteFileAtomic(m_o.out + "/session-" + std::to_string(m_number) + ".txt", m_transcript);
  }

 private:
  // False means the connection gave out, not that the credentials were refused: after 535 as after
  // 235 the result is true and the session goes on.
  bool Auth(const std::string& line) {
    if (m_o.refuseAuth) {
      Reply("535 authentication refused");
      return true;
    }
    // "AUTH PLAIN " has 11 characters, so a longer line brings its credentials along; the bare
    // "AUTH PLAIN" has 10 and goes to the 334 exchange below.
    if (line.find("PLAIN") != std::string::npos && line.size() > 11) {
      Reply("235 OK");
      return true;
    }
    if (line.find("PLAIN") != std::string::npos) {
      Reply("334 ");
      std::string answer;
      if (!ReadLine(answer)) return false;
      m_transcript += "C: <credentials>\n";
      Reply("235 OK");
      return true;
    }
    // LOGIN: the user name, then the password (never kept in the transcript).
    for (const char* prompt : {"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6"}) {
      Reply(prompt);
      std::string answer;
      if (!ReadLine(answer)) return false;
      m_transcript += "C: <credentials>\n";
    }
    Reply("235 OK");
    return true;
  }

  bool Data() {
    std::string message, line;
    while (ReadLine(line)) {
      // Tested before the stuffed dot is removed: "." ends the message, while ".." becomes a line
      // of one dot. The file takes the session's number, so message-3.eml belongs to
      // session-3.txt.
      if (line == ".") {
        plat::WriteFileAtomic(m_o.out + "/message-" + std::to_string(m_number) + ".eml", message);
        m_transcript += "C: <" + std::to_string(message.size()) + " bytes>\n";
        return true;
      }
      if (!line.empty() && line[0] == '.') line.erase(0, 1);
      if (message.size() + line.size() > kMessageMax) return false;
      message += line + "\r\n";
    }
    return false;
  }

  void Reply(const std::string& text) {
    if (m_o.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_o.delayMs));
    // Logged before sending, so the transcript holds the answer even when the client has gone.
    m_transcript += "S: " + text + "\n";
    const std::string wire = text + "\r\n";
    std::size_t sent = 0;
    while (sent < wire.size()) {
      const ssize_t n = ::send(m_fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  bool ReadLine(std::string& line) {
    for (;;) {
      // Bytes after the line end stay in m_buffer for the next call, so commands sent together are
      // still read one by one.
      const auto end = m_buffer.find("\r\n");
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 2);
        return true;
      }
      if (m_buffer.size() > kLineMax) return false;
      char chunk[4096];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      // Zero is the client's close; a negative result is an error, such as a SIGTERM interrupting
      // the wait. Either way an unfinished line is not handed out.
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  int m_fd;
  const Options& m_o;
  int m_number;
  std::string m_buffer, m_transcript;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"A small SMTP server for the tests: keeps each session's transcript and message.", "smtpsink"};
  plat::SetUpCommandLine(app);
  Options o;
  app.add_option("--out", o.out, "folder of the transcripts and messages")->required();
  app.add_option("--ready", o.ready, "file the listening port is written to")->required();
  app.add_option("--port", o.port, "port (0: a free one)");
  app.add_flag("--refuse-auth", o.refuseAuth, "answer AUTH with 535");
  app.add_flag("--close-after-mail", o.closeAfterMail, "close the connection after MAIL FROM");
  app.add_flag("--quit-421", o.quit421, "answer QUIT with 421");
  app.add_option("--delay-ms", o.delayMs, "wait before every reply");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  // No SA_RESTART: a SIGTERM wakes the blocked accept.
  struct sigaction stop {};
  stop.sa_handler = [](int) { g_stop = true; };
  ::sigaction(SIGTERM, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(o.port));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0) {
    std::fprintf(stderr, "smtpsink: cannot listen on port %d: %s\n", o.port, std::strerror(errno));
    return 1;
  }
  // With port 0 the system picks the port at bind, so the address is read back. The socket listens
  // by now, so whoever reads the ready file can connect at once.
  socklen_t size = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  if (!plat::WriteFileAtomic(o.ready, std::to_string(ntohs(address.sin_port)))) {
    std::fprintf(stderr, "smtpsink: cannot write %s\n", o.ready.c_str());
    return 1;
  }
  int number = 0;
  while (!g_stop) {
    const int fd = ::accept(listener, nullptr, nullptr);
    // A wait broken by SIGTERM lands here and the loop test then sees g_stop.
    if (fd < 0) continue;
    Session(fd, o, ++number).Run();
  }
  ::close(listener);
  return 0;
}
