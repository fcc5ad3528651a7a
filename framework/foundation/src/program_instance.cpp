#include "foundation/program_instance.h"

#include <filesystem>
#include <utility>

#include "foundation/install.h"
#include "foundation/text.h"
#include "platform/ipc.h"
#include "platform/process.h"

namespace {
bool IsUserIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '@' || c == '-';
}
}  // namespace

bool Program_IsAcceptedUserId(const std::string& userId) {
  if (userId.empty() || userId.size() > 64 || userId == "." || userId.find("..") != std::string::npos) return false;
  for (const char c : userId)
    if (!IsUserIdCharacter(c)) return false;
  return true;
}

namespace {
bool IsHostCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
bool IsPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}
}  // namespace

std::string Program_ServerFieldProblem(const std::string& what, const std::string& host, const std::string& port) {
  bool hostOk = !host.empty() && host.size() <= 253;
  for (const char c : host) hostOk = hostOk && IsHostCharacter(c);
  if (!hostOk) return what + "服务器地址无效: " + host;
  if (!IsPort(port)) return what + "服务器端口无效: " + port;
  return {};
}

ProgramLaunch Program_ReadLaunchArgument(const std::string& argument) {
  ProgramLaunch launch;
  if (!argument.empty()) Str_Split("|", argument, launch.fields);
  launch.fields.resize(5);
  if (Program_IsAcceptedUserId(launch.fields[0])) {
    launch.userId = launch.fields[0];
    launch.accepted = true;
  }
  const auto take = [&launch](const std::string& what, const std::string& host, const std::string& port,
                              std::string& toHost, std::string& toPort) {
    if (host.empty()) return;
    const std::string problem = Program_ServerFieldProblem(what, host, port);
    if (!problem.empty()) {
      launch.problems.push_back(problem);
      return;
    }
    toHost = host;
    toPort = port;
  };
  take("行情", launch.fields[1], launch.fields[2], launch.mqttHost, launch.mqttPort);
  take("历史数据", launch.fields[3], launch.fields[4], launch.hisHost, launch.hisPort);
  return launch;
}

std::string File_GetUserMarketType(const std::string& userId) {
  if (userId.empty()) return "0";
  const char c = userId[0];
  if (c == 'K' || c == 'F') return "1";
  if ((c >= '0' && c <= '9') || c == 'A' || c == 'M' || c == 'B') return "0";
  return std::string(1, c);
}

std::string Program_LoginText(const std::string& displayName) { return "请登录" + displayName + "！"; }

std::string Program_WindowTitle(const std::string& caption, const std::string& userId) {
  return userId.empty() ? caption : caption + "-" + userId;
}

std::string Program_RuntimeDir() {
  if (const auto shared = plat::SharedUserRuntimeDir()) return *shared;
  const std::string folder = File_GetInstallDir() + "system/temp";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string Program_TickServerPort(const char* builtin) {
  const std::string set = File_GetConfigValue("TickServerPort");
  const bool digits = !set.empty() && set.size() <= 5 && set.find_first_not_of("0123456789") == std::string::npos;
  if (digits && std::stoi(set) >= 1 && std::stoi(set) <= 65535) return set;
  return builtin;
}

ProgramStartEnd Program_RunStartSteps(const ProgramStartSteps& s, const ProgramStartNames& names,
                                      ProgramLaunch& launch) {
  launch = Program_ReadLaunchArgument(s.readArgument());
  if (!launch.accepted) {
    s.showLoginBox(Program_LoginText(s.displayName()));
    return ProgramStartEnd::LoginBox;
  }
  s.fileSettingInit();
  // The check before the log reset: a second start never empties the running one's log.
  if (!s.singleInstance(launch.userId)) return ProgramStartEnd::OtherInstance;
  s.resetLog(names.logFile);
  s.setLogPath(names.logFile);
  s.setUserId(launch.userId, "", names.version);
  for (const std::string& problem : launch.problems) s.tellServerProblem(problem);
  const std::string tickPort = Program_TickServerPort(names.tickPort);
  if (names.tickFromEmptyField) {
    // Field 1 as it came, also when empty; a text that is no host name never reaches the table.
    const std::string& quoteHost = launch.fields[1];
    if (quoteHost.empty() || Program_ServerFieldProblem("", quoteHost, tickPort).empty())
      s.setTickServer(quoteHost, tickPort);
  } else if (!launch.mqttHost.empty()) {
    s.setTickServer(launch.mqttHost, tickPort);
  }
  s.setServers(launch.mqttHost, launch.mqttPort, launch.hisHost, launch.hisPort);
  return ProgramStartEnd::Go;
}

std::string Program_RaiseNotice(const std::string& userId) { return "raise " + userId; }

bool Program_NoticeRaises(const std::string& notice, const std::string& ownUserId) {
  return !ownUserId.empty() && notice == Program_RaiseNotice(ownUserId);
}

ProgramInstance::ProgramInstance(std::string name, std::string userId, std::string folder)
    : m_name(std::move(name)), m_userId(std::move(userId)), m_folder(std::move(folder)) {
  if (m_folder.empty()) m_folder = plat::SharedUserRuntimeDir().value_or("");
  if (!m_folder.empty()) m_lock = std::make_unique<plat::SingleInstanceLock>(m_folder + "/" + m_name + ".lock");
}

ProgramInstance::~ProgramInstance() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

bool ProgramInstance::First() const { return m_lock && m_lock->acquired(); }

bool ProgramInstance::AskFirstToRaise(std::chrono::milliseconds wait) {
  if (m_folder.empty()) return false;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (plat::IpcSend(m_name, kProgramRaiseCode, Program_RaiseNotice(m_userId), std::chrono::milliseconds(500),
                      m_folder))
      return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool ProgramInstance::Listen(std::function<void()> onRaise, std::string& error, std::function<void()> onClose) {
  if (!First()) {
    error = "another " + m_name + " runs";
    return false;
  }
  if (m_folder.empty()) {
    error = "no runtime folder of our own";
    return false;
  }
  m_listener = plat::IpcListener::Listen(m_name, error, m_folder);
  if (!m_listener) return false;
  m_thread = std::thread([this, onRaise = std::move(onRaise), onClose = std::move(onClose)] {
    while (!m_stop) {
      const auto notice = m_listener->Receive(std::chrono::milliseconds(200));
      if (!notice) continue;
      if (notice->code == kProgramRaiseCode && Program_NoticeRaises(notice->bytes, m_userId) && onRaise) onRaise();
      if (notice->code == kProgramCloseCode && onClose) onClose();
    }
  });
  return true;
}
