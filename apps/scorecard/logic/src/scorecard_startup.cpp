/*
 * Starts the program through injected steps and hands texts and launch arguments on to the shared
 * Program_ functions. InitInstance runs the start steps first and goes on to the data services and
 * the window only if they end in Go.
 */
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

// Returns false on every path, also after a normal run; the outcome is in m_exitStatus.
bool CScorecardApp::InitInstance() {
  const ProgramStartEnd end =
      Program_RunStartSteps(m_steps, {kScorecardLogFile, kScorecardVersion, kScorecardTickServerPort}, m_launch);
  if (end != ProgramStartEnd::Go) {
    m_exitStatus = end == ProgramStartEnd::LoginBox ? 1 : kProgramOtherInstanceStatus;
    return false;
  }
  m_steps.klineInit();
  m_steps.pmInit(kScorecardHostOwner);
  m_steps.tradeInit(0);
  m_steps.startDataWorker();
  // Comes last because its return value is the exit status, so the services above are started
  // before the window runs.
  m_exitStatus = m_steps.runWindow(m_launch.userId);
  return false;
}
