#include "mirrordesk/logic/mirrordesk_startup.h"

#include <utility>
#include <vector>

#include "foundation/text.h"

ProgramLaunch Mirrordesk_ReadLaunchArgument(const std::string& argument) {
  ProgramLaunch launch = Program_ReadLaunchArgument(argument);
  std::vector<std::string> fields;
  if (!argument.empty()) Str_Split("|", argument, fields);
  if (fields.size() < 5) {
    launch.accepted = false;
    launch.userId.clear();
  }
  return launch;
}

std::string Mirrordesk_InstanceName(bool spEdition) { return spEdition ? "mirrordesk_Sp" : "mirrordesk"; }

std::string Mirrordesk_ProductTitle(const std::string& displayName) { return displayName + kMirrordeskCaption; }

CMirrordeskApp::CMirrordeskApp(Steps steps) : m_steps(std::move(steps)) {}

bool CMirrordeskApp::InitInstance() {
  m_launch = Mirrordesk_ReadLaunchArgument(m_steps.readArgument());
  if (!m_launch.accepted) {
    m_steps.showLoginBox(Program_LoginText(m_steps.displayName()));
    m_exitStatus = 1;
    return false;
  }
  const std::string& user = m_launch.userId;
  // The check before anything is written: a second start never empties the running one's log.
  if (!m_steps.singleInstance(user)) {
    m_exitStatus = kProgramOtherInstanceStatus;
    return false;
  }
  m_steps.resetLog(kMirrordeskLogFile);
  m_steps.setLogPath(kMirrordeskLogFile);
  m_steps.fileSettingInitFor(File_GetUserMarketType(user));
  m_steps.setUserId(user, "", kMirrordeskVersion);
  m_steps.setProgramUserId(user);
  for (const std::string& problem : m_launch.problems) m_steps.tellServerProblem(problem);
  m_steps.setServers(m_launch.mqttHost, m_launch.mqttPort, m_launch.hisHost, m_launch.hisPort);
  m_steps.tradeInit();
  m_steps.startDataWorker();
  m_exitStatus = m_steps.runWindow(user);
  m_steps.stopDataWorker();
  return false;
}
