/*
 * Runs the simfront program as a child process of the test and talks to it. The constructor lays
 * out a temporary folder, starts the program and learns its ports from the ready file it writes.
 * Control opens a new connection for each command, and the log readers read the file afresh at
 * each call. A process id above zero means there is a process for Stop to end.
 */
#include "testing/simfront.h"

#include <arpa/inet.h>
#include <json/reader.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace suitetest {

SimFront::SimFront() : SimFront(Options{}) {}

SimFront::SimFront(Options options) {
  std::string tmpl = (fs::temp_directory_path() / "simfront-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the buffer itself becomes the folder's name.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_root = tmpl;
  m_dataDir = m_root + "/data";
  m_logFile = m_root + "/requests.log";
  const std::string shipped = BuiltProgram("simfrontdata");
  fs::create_directories(m_dataDir);
  if (fs::is_directory(shipped))
    fs::copy(shipped, m_dataDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Written after the shipped files, so a test's file of the same name replaces the shipped one.
  for (const auto& [name, content] : options.files) {
    const fs::path path = fs::path(m_dataDir) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }

  const std::string program = BuiltProgram("simfront");
  if (!fs::exists(program)) throw std::runtime_error("simfront is not built: " + program);
  const std::string ready = m_root + "/ready.json";
  // Port 0 leaves the choice to the front; the numbers it got come back in the ready file.
  std::vector<std::string> args{"--port", "0", "--control", "0", "--sp-port", "0", "--md-port", "0", "--data", m_dataDir,
                                "--log", m_logFile, "--ready", ready};
  for (const auto& s : options.scenarios) {
    args.push_back("--scenario");
    args.push_back(s);
  }
  if (options.mqttPort > 0) {
    args.push_back("--mqtt-port");
    args.push_back(std::to_string(options.mqttPort));
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  m_pid = StartUntilReady(program, args, ready);
  Json::Value info;
  const auto text = plat::ReadWholeFile(ready);
  // An object whose constructor throws gets no destructor call, so a started process must be
  // stopped here.
  if (m_pid <= 0 || !text || !plat::ParseJsonObject(*text, info)) {
    Stop();
    throw std::runtime_error("simfront did not start (see " + m_logFile + ")");
  }
  m_port = info["port"].asInt();
  m_controlPort = info["control"].asInt();
  m_spPort = info["sp"].asInt();
  m_mdPort = info["md"].asInt();
}

SimFront::~SimFront() {
  // The front goes first, since its log lies in the folder about to be removed.
  Stop();
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void SimFront::Stop() {
  // A second call does nothing, as when the destructor follows a test's own Stop().
  if (m_pid <= 0) return;
  plat::StopProcess(m_pid);
  m_pid = -1;
}

std::string SimFront::front() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

std::string SimFront::Control(const std::string& command) const {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  // The limit holds for each recv: after 10 silent seconds the loop ends with what was read so
  // far.
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(m_controlPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string line = command + "\n";
    // MSG_NOSIGNAL makes a closed connection a failed send instead of a SIGPIPE that would end the
    // test program.
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      char c;
      while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    }
  }
  ::close(fd);
  return reply;
}

std::vector<std::string> SimFront::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(m_logFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> SimFront::Requests(const std::string& name) const {
  // The closing quote keeps "ReqOrder" from matching "ReqOrderInsert". The match is on plain text,
  // so a space after the colon would defeat it.
  const std::string needle = "\"req\":\"" + name + "\"";
  std::vector<std::string> out;
  for (auto& line : LogLines())
    if (line.find(needle) != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace suitetest
