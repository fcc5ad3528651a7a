/*
 * Splits the launch argument into the shared program fields and the strategy's name, then runs the
 * program's whole life inside InitInstance. Each action goes through a function in Steps, so this
 * code fixes only the order and the exit status. A refused argument or a second instance ends the
 * run before the log is reset. The steps are called without a check, so the ones reached must be
 * set.
 */
#include "paramtuner/logic/optimiser_startup.h"

#include <utility>
#include <vector>

#include "foundation/text.h"

OptimiserLaunch Optimiser_ReadLaunchArgument(const std::string& argument) {
  OptimiserLaunch launch;
  launch.program = Program_ReadLaunchArgument(argument);
  std::vector<std::string> fields;
  if (!argument.empty()) Str_Split("|", argument, fields);
  // Needs at least six fields; with fewer the strategy stays empty and the launch is not refused
  // for it.
  if (fields.size() > 5) launch.strategy = fields[5];
  return launch;
}


std::string Optimiser_InstanceName(bool spEdition) { return spEdition ? "Paramtuner" : "Paramtuner_Sp"; }

std::string Optimiser_WindowTitle(const std::string& userId, const std::string& strategy) {
  return std::string(kOptimiserCaption) + "-" + userId + "-" + strategy;
}

CParamtunerApp::CParamtunerApp(Steps steps) : m_steps(std::move(steps)) {}

// Returns false on every path, also after a normal run, because the modal window has already
// closed by then; the outcome is in ExitStatus.
bool CParamtunerApp::InitInstance() {
  const std::string argument = m_steps.readArgument();
  m_launch = Optimiser_ReadLaunchArgument(argument);
  const ProgramLaunch& p = m_launch.program;
  if (!p.accepted) {
    m_steps.showLoginBox(Program_LoginText(m_steps.displayName()));
    m_exitStatus = 1;
    return false;
  }
  // The check before anything is written: a second start never empties the running one's log.
  if (!m_steps.singleInstance(p.userId)) {
    m_exitStatus = kProgramOtherInstanceStatus;
    return false;
  }
  m_steps.resetLog(kOptimiserLogFile);
  m_steps.setLogPath(kOptimiserLogFile);
  m_steps.fileSettingInitFor(File_GetUserMarketType(p.userId));
  m_steps.log(argument + " 导入参数");
  m_steps.setUserId(p.userId, "", kOptimiserVersion);
  // Server problems are reported one by one but do not stop the start-up.
  for (const std::string& problem : p.problems) m_steps.tellServerProblem(problem);
  // The tick server beside the quote server, as the other programs take it: the
  // history a run walks needs its trading-day list.
  if (!p.mqttHost.empty()) m_steps.setTickServer(p.mqttHost, Program_TickServerPort(kOptimiserTickServerPort));
  m_steps.setServers(p.mqttHost, p.mqttPort, p.hisHost, p.hisPort);
  m_steps.klineInit();
  m_steps.pmInit(kOptimiserHostOwner);
  m_steps.tradeInit();
  m_steps.startDataWorker();
  m_exitStatus = m_steps.runWindow(p.userId, m_launch.strategy);
  // Reached only after the window has closed, so the data worker runs for as long as the window
  // does.
  m_steps.joinDataWorker();
  return false;
}
