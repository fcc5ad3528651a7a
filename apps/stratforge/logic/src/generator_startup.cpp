#include "stratforge/logic/generator_startup.h"

#include <utility>

std::string Generator_InstanceName(bool spEdition) { return spEdition ? "stratforge" : "stratforge_Sp"; }

std::string Generator_WindowTitle(const std::string& userId) {
  return Program_WindowTitle(kGeneratorCaption, userId);
}

CStratforgeApp::CStratforgeApp(Steps steps) : m_steps(std::move(steps)) {}

bool CStratforgeApp::InitInstance() {
  m_launch = Program_ReadLaunchArgument(m_steps.readArgument());
  if (!m_launch.accepted) {
    m_steps.showLoginBox(Program_LoginText(m_steps.displayName()));
    m_exitStatus = 1;
    return false;
  }
  m_steps.fileSettingInit();
  // The check before the log reset: a second start never empties the running one's log.
  if (!m_steps.singleInstance(m_launch.userId)) {
    m_exitStatus = 0;
    return false;
  }
  m_steps.resetLog(kGeneratorLogFile);
  m_steps.setLogPath(kGeneratorLogFile);
  m_steps.setUserId(m_launch.userId, "", kGeneratorVersion);
  for (const std::string& problem : m_launch.problems) m_steps.tellServerProblem(problem);
  // Field 1 is the tick server's address as it came, also when empty; a text
  // that is no host name never reaches the server table.
  const std::string& quoteHost = m_launch.fields[1];
  if (quoteHost.empty() || Program_ServerFieldProblem("", quoteHost, kGeneratorTickServerPort).empty())
    m_steps.setTickServer(quoteHost, kGeneratorTickServerPort);
  m_steps.setServers(m_launch.mqttHost, m_launch.mqttPort, m_launch.hisHost, m_launch.hisPort);
  m_steps.klineInit();
  m_steps.pmInit(kGeneratorHostOwner);
  m_steps.tradeInit();
  m_steps.startDataWorker();
  m_steps.initBranding("res/custom/custom.ico", "res/custom/logo.png");
  m_exitStatus = m_steps.runWindow(m_launch.userId);
  // The worker ends before what it reads is released.
  m_steps.joinDataWorker();
  m_steps.pmRelease();
  m_steps.klineRelease();
  return false;
}
