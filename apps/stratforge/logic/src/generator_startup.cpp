/*
 * Runs the program from its start steps to its exit status. The K-line, pm and trade steps and the
 * data worker are started before the window runs; once it returns, the worker is joined before pm
 * and the K-line are released.
 */
#include "stratforge/logic/generator_startup.h"

#include <utility>

std::string Generator_InstanceName(bool spEdition) { return spEdition ? "stratforge" : "stratforge_Sp"; }

std::string Generator_WindowTitle(const std::string& userId) {
  return Program_WindowTitle(kGeneratorCaption, userId);
}

CStratforgeApp::CStratforgeApp(Steps steps) : m_steps(std::move(steps)) {}

bool CStratforgeApp::InitInstance() {
  const ProgramStartEnd end = Program_RunStartSteps(
      m_steps, {kGeneratorLogFile, kGeneratorVersion, kGeneratorTickServerPort, true}, m_launch);
  if (end != ProgramStartEnd::Go) {
    m_exitStatus = end == ProgramStartEnd::LoginBox ? 1 : kProgramOtherInstanceStatus;
    return false;
  }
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
  // False after a normal run too: runWindow has already returned, and its result is in
  // m_exitStatus.
  return false;
}
