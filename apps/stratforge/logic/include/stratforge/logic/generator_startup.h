// The strategy generator's start-up without a window: the launch argument the
// terminal passes (user id and four server fields), the single-instance
// name, the title, and CStratforgeApp, the start-up sequence with each step a
// seam (the program's compose.cpp installs the real steps, tests record them).
#pragma once

#include <functional>
#include <string>

#include "foundation/program_instance.h"

// The window's caption (its title is the caption, "-" and the user id).
inline constexpr const char* kGeneratorCaption = "Quarrix智能策略平台";
// The crash handler's module name.
inline constexpr const char* kGeneratorCrashModule = "STRATFORGE";
// The program's log, relative to the installation folder.
inline constexpr const char* kGeneratorLogFile = "system/error/stratforge.txt";
// The tick-data server's port beside the quote server's address.
inline constexpr const char* kGeneratorTickServerPort = "9018";
// The version the contract-information service is told.
inline constexpr const char* kGeneratorVersion = "1.88";
// The strategy host's owner name.
inline constexpr const char* kGeneratorHostOwner = "eval";

// The lock and notice socket of an edition: "stratforge_Sp" for the domestic
// edition and "stratforge" for the foreign-futures one (the suffix goes the
// other way round from the other programs'; only their difference counts).
std::string Generator_InstanceName(bool spEdition);
// "Quarrix智能策略平台-<user>".
std::string Generator_WindowTitle(const std::string& userId);

// CStratforgeApp: the start-up of the strategy generator, in this order:
// (the crash handler for "STRATFORGE", installed by main before anything);
// read the argument, an empty one (or a refused user id): the log-in box,
// exit 1; UI_FileSettingInit; split it; the single-instance check; the log
// reset and its path; SetUserId (user, "", "1.88", ""); the tick server
// (field 1, port 9018, also when it is empty); the quote and history servers;
// Kline_Init; Pm_Init("eval"); Trade_Init; the contract-data worker; the
// branding; the window, run modally; then the worker joined, Pm_Release,
// Kline_Release.
class CStratforgeApp {
 public:
  struct Steps : ProgramStartSteps {
    std::function<void()> klineInit;
    std::function<void(const std::string& owner)> pmInit;
    std::function<void()> tradeInit;
    // Starts the contract-data worker (Goods_Data_Init).
    std::function<void()> startDataWorker;
    // The branding record: custom icon and logo paths.
    std::function<void(const std::string& icon, const std::string& logo)> initBranding;
    // Creates the window and runs it until it closes: the program's status.
    std::function<int(const std::string& userId)> runWindow;
    // After the window: the worker joined, then the host and the K-line module released.
    std::function<void()> joinDataWorker;
    std::function<void()> pmRelease;
    std::function<void()> klineRelease;
  };

  explicit CStratforgeApp(Steps steps);

  // Runs the start-up and the window; always false.
  bool InitInstance();
  // 0 after the window closed; 1 for the log-in box (no argument, a refused
  // user id); kProgramOtherInstanceStatus when another instance took the start.
  int ExitStatus() const { return m_exitStatus; }
  const ProgramLaunch& Launch() const { return m_launch; }

 private:
  Steps m_steps;
  ProgramLaunch m_launch;
  int m_exitStatus = 0;
};
