#include "scorecard/logic/scorecard_startup.h"

#include <utility>

#include "foundation/program_instance.h"

std::string Scorecard_ServerFieldProblem(const std::string& what, const std::string& host, const std::string& port) {
  return Program_ServerFieldProblem(what, host, port);
}

ScorecardLaunch Scorecard_ReadLaunchArgument(const std::string& argument) {
  return Program_ReadLaunchArgument(argument);
}

std::string Scorecard_LoginText(const std::string& displayName) { return Program_LoginText(displayName); }

std::string Scorecard_InstanceName(bool spEdition) { return spEdition ? "scorecard_Sp" : "scorecard"; }

std::string Scorecard_WindowTitle(const std::string& caption, const std::string& userId) {
  return Program_WindowTitle(caption, userId);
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
