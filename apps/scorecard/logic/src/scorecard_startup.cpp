#include "scorecard/logic/scorecard_startup.h"

#include <utility>

#include "foundation/program_instance.h"
#include "foundation/text.h"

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

std::string Scorecard_ServerFieldProblem(const std::string& what, const std::string& host, const std::string& port) {
  bool hostOk = !host.empty() && host.size() <= 253;
  for (const char c : host) hostOk = hostOk && IsHostCharacter(c);
  if (!hostOk) return what + "服务器地址无效: " + host;
  if (!IsPort(port)) return what + "服务器端口无效: " + port;
  return {};
}

ScorecardLaunch Scorecard_ReadLaunchArgument(const std::string& argument) {
  ScorecardLaunch launch;
  if (!argument.empty()) Str_Split("|", argument, launch.fields);
  launch.fields.resize(5);
  if (Program_IsAcceptedUserId(launch.fields[0])) {
    launch.userId = launch.fields[0];
    launch.accepted = true;
  }
  const auto take = [&launch](const std::string& what, const std::string& host, const std::string& port,
                              std::string& toHost, std::string& toPort) {
    if (host.empty()) return;
    const std::string problem = Scorecard_ServerFieldProblem(what, host, port);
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

std::string Scorecard_LoginText(const std::string& displayName) { return "请登录" + displayName + "！"; }

std::string Scorecard_InstanceName(bool spEdition) { return spEdition ? "scorecard_Sp" : "scorecard"; }

std::string Scorecard_WindowTitle(const std::string& caption, const std::string& userId) {
  return userId.empty() ? caption : caption + "-" + userId;
}

CScorecardApp::CScorecardApp(Steps steps) : m_steps(std::move(steps)) {}

bool CScorecardApp::InitInstance() {
  const std::string argument = m_steps.readArgument();
  m_launch = Scorecard_ReadLaunchArgument(argument);
  if (!m_launch.accepted) {
    m_steps.showLoginBox(Scorecard_LoginText(m_steps.displayName()));
    m_exitStatus = 1;
    return false;
  }
  m_steps.fileSettingInit();
  // The check before the log reset: a second start never empties the running one's log.
  if (!m_steps.singleInstance(m_launch.userId)) {
    m_exitStatus = 0;
    return false;
  }
  m_steps.resetLog(kScorecardLogFile);
  m_steps.setLogPath(kScorecardLogFile);
  m_steps.setUserId(m_launch.userId, "", kScorecardVersion);
  for (const std::string& problem : m_launch.problems) m_steps.tellServerProblem(problem);
  if (!m_launch.mqttHost.empty()) m_steps.setTickServer(m_launch.mqttHost, kScorecardTickServerPort);
  m_steps.setServers(m_launch.mqttHost, m_launch.mqttPort, m_launch.hisHost, m_launch.hisPort);
  m_steps.klineInit();
  m_steps.pmInit(kScorecardHostOwner);
  m_steps.tradeInit(0);
  m_steps.startDataWorker();
  m_exitStatus = m_steps.runWindow(m_launch.userId);
  return false;
}
