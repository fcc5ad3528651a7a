// simfront for the demo's roads (see demo_front.h).
#include "localsuite/demo_front.h"

#include <json/json.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

DemoFront::~DemoFront() {
  if (m_pid > 0) plat::StopProcess(m_pid);
  std::error_code ec;
  if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

bool DemoFront::Start(const std::string& mqttHost, int mqttPort) {
  std::string pattern = (fs::temp_directory_path() / "demo-simfront-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return Fail("no data folder for simfront");
  m_dir = pattern;
  std::string more;
  for (const FrontAccount& a : m_more)
    more += std::string(R"(,{"broker":")") + kBroker + R"(","user":")" + a.user + R"(","password":")" + a.password +
            R"(","preBalance":)" + std::to_string(a.preBalance) + "}";
  Write("accounts.json", std::string(R"({"accounts":[{"broker":")") + kBroker + R"(","user":")" + kAccount +
                             R"(","password":")" + kAccountPassword +
                             R"(","name":"演示账户","preBalance":1000000})" + more + "]}");
  Write("instruments.json",
        R"({"instruments":[{"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","product":"rb",)"
        R"("productClass":"1","multiple":10,"tick":1,"preSettlement":3500,"longMargin":0.1,"shortMargin":0.11,)"
        R"("expireDate":"20250515","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,)"
        R"("closeTodayByMoney":0.0001}}]})");
  const std::string ready = m_dir + "/ready.json";
  plat::ProcessOptions how;
  how.ownProcessGroup = m_ownGroup;
  std::vector<std::string> args{"--port", "0", "--control", "0", "--md-port", "0", "--data", m_dir, "--log", RequestLog(), "--ready",
                                ready, "--mqtt-host", mqttHost, "--mqtt-port", std::to_string(mqttPort)};
  if (m_clockStart != 0) args.insert(args.end(), {"--clock-start", std::to_string(m_clockStart)});
  const plat::SpawnResult started =
      plat::StartProcess((m_programs.empty() ? plat::ProgramDir() : m_programs) + "/simfront", args, how);
  if (!started.ok()) return Fail("simfront did not start");
  m_pid = started.pid;
  Json::Value info;
  bool up = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !up && std::chrono::steady_clock::now() < until;) {
    std::ifstream in(ready);
    Json::CharReaderBuilder reader;
    up = in && Json::parseFromStream(reader, in, &info, nullptr) && info["port"].asInt() > 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!up) return Fail("simfront did not get ready");
  m_port = info["port"].asInt();
  m_controlPort = info["control"].asInt();
  m_mdPort = info["md"].asInt();
  return true;
}

std::string DemoFront::Control(const std::string& command) const {
  if (m_controlPort <= 0) return "";
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(m_controlPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string line = command + "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      char c;
      while (reply.size() < 65536 && ::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    }
  }
  ::close(fd);
  return reply;
}

void DemoFront::Write(const std::string& name, const std::string& text) {
  std::ofstream(m_dir + "/" + name, std::ios::binary | std::ios::trunc) << text;
}

bool DemoFront::Fail(const char* why) {
  std::printf("  %s\n", why);
  return false;
}
