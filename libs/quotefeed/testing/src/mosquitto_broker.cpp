#include "quotefeed/mosquitto_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace mqtttest {
namespace {

bool CanConnect(const std::string& host, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Start mosquitto with its output into `logFd`. The broker is bound to our
// life: it gets SIGTERM when the thread that started it ends, so a test that
// crashes leaves no broker behind. With `ownGroup` it leads a process group
// of its own.
pid_t SpawnBroker(const std::string& program, const std::string& conf, int logFd, bool ownGroup) {
  const pid_t parent = ::getpid();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-c"),
                             const_cast<char*>(conf.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  if (ownGroup) ::setpgid(0, 0);
  if (logFd >= 0) {
    ::dup2(logFd, STDOUT_FILENO);
    ::dup2(logFd, STDERR_FILENO);
  }
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

std::string MakeFolder() {
  std::string tmpl = (fs::temp_directory_path() / "suite-mosquitto-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw BrokerError("cannot create a folder for mosquitto");
  return tmpl;
}

}  // namespace

int MosquittoBroker::FreePort() {
  const int port = plat::FreeLoopbackPort();
  if (port < 0) throw BrokerError("no free port");
  return port;
}

std::string MosquittoBroker::Program() {
  for (const char* p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

MosquittoBroker::MosquittoBroker() : MosquittoBroker(Options{}) {}

MosquittoBroker::MosquittoBroker(Options options)
    : m_options(std::move(options)), m_folder(MakeFolder()) {
  if (Program().empty()) throw BrokerError("mosquitto is not installed");
  // A port picked free may be taken by someone else before the broker binds
  // it: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    m_port = m_options.port > 0 ? m_options.port : FreePort();
    if (TryStart(std::chrono::seconds(5))) return;
    if (m_options.port > 0) break;
  }
  const std::string log = Log();
  std::error_code ec;
  fs::remove_all(m_folder, ec);
  throw BrokerError("mosquitto did not start: " + log);
}

MosquittoBroker::~MosquittoBroker() {
  Stop();
  ReleasePort();
  std::error_code ec;
  fs::remove_all(m_folder, ec);
}

bool MosquittoBroker::TryStart(std::chrono::milliseconds limit) {
  const std::string conf = m_folder + "/mosquitto.conf";
  {
    std::ofstream out(conf, std::ios::trunc);
    out << "listener " << m_port << " " << m_host << "\n"
        << "allow_anonymous true\n"
        << "persistence false\n"
        << "log_dest stderr\n"
        << "log_type error\nlog_type warning\nlog_type notice\n";
    if (::geteuid() == 0) out << "user root\n";  // mosquitto would switch to its own user
    out << m_options.extraConfig << "\n";
  }
  ReleasePort();
  const int logFd = ::open((m_folder + "/mosquitto.log").c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const pid_t pid = SpawnBroker(Program(), conf, logFd, m_options.ownProcessGroup);
  if (logFd >= 0) ::close(logFd);
  if (pid <= 0) return false;
  m_pid = pid;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (plat::WaitProcess(m_pid, std::chrono::milliseconds(0))) {  // it ended
      m_pid = -1;
      return false;
    }
    if (CanConnect(m_host, m_port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Stop();
  return false;
}

void MosquittoBroker::Start() {
  if (running()) return;
  // The port was ours a moment ago; give the kernel a few tries to free it.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (TryStart(std::chrono::seconds(5))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw BrokerError("mosquitto did not restart on port " + std::to_string(m_port) + ": " + Log());
}

void MosquittoBroker::Stop() {
  if (m_pid <= 0) return;
  plat::StopProcess(m_pid);
  m_pid = -1;
  HoldPort();
}

void MosquittoBroker::HoldPort() {
  ReleasePort();
  // SO_REUSEADDR binds past the broker's connections still in TIME_WAIT; a
  // port with any socket bound is never handed out as a free one.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(m_port));
  ::inet_pton(AF_INET, m_host.c_str(), &addr.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) m_held = fd;
  else ::close(fd);
}

void MosquittoBroker::ReleasePort() {
  if (m_held >= 0) ::close(m_held);
  m_held = -1;
}

void MosquittoBroker::Restart() {
  Stop();
  Start();
}

std::string MosquittoBroker::Log() const {
  std::ifstream in(m_folder + "/mosquitto.log");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace mqtttest
