// The evaluation program's start-up without a window: the launch argument
// the terminal passes (user id and four server fields), the checks of its
// fields, the single-instance name, the title, and CScorecardApp, the
// start-up sequence with each step a seam (the program's compose.cpp installs
// the real steps, tests record them).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/program_instance.h"

// The window's caption (its title is the caption, "-" and the user id).
inline constexpr const char* kScorecardCaption = "Veltra评测系统";
// The crash handler's module name.
inline constexpr const char* kScorecardCrashModule = "EVALUATION";
// The program's log, relative to the installation folder.
inline constexpr const char* kScorecardLogFile = "system/error/eval.txt";
// The tick-data server's port beside the quote server's address.
inline constexpr const char* kScorecardTickServerPort = "9018";
// The version the contract-information service is told.
inline constexpr const char* kScorecardVersion = "1.88";
// The strategy host's owner name.
inline constexpr const char* kScorecardHostOwner = "eval";

// The launch argument: "user|mqtt host|mqtt port|history host|history port".
using ScorecardLaunch = ProgramLaunch;
ScorecardLaunch Scorecard_ReadLaunchArgument(const std::string& argument);

// The problem of one server field pair ("" when it is usable): a host of
// letters, digits, "." and "-" (no ":" or blank), a port 1 to 65535.
std::string Scorecard_ServerFieldProblem(const std::string& what, const std::string& host, const std::string& port);

// The log-in request: "请登录" + the product's display name + "！".
std::string Scorecard_LoginText(const std::string& displayName);
// The lock and notice socket of an edition: "scorecard" or "scorecard_Sp".
std::string Scorecard_InstanceName(bool spEdition);
// The window title: caption + "-" + user id; the bare caption without one.
std::string Scorecard_WindowTitle(const std::string& caption, const std::string& userId);

// CScorecardApp: the start-up of the evaluation program, in this order:
// (the crash handler, installed by main before anything else); read the
// argument, an empty one (or a refused user id): the log-in box, exit 1;
// UI_FileSettingInit(0); split it; the single-instance check; the log reset
// and its path; SetUserId (user, "", "1.88"); the tick server (field 1, port
// 9018); the quote and history servers; Kline_Init; Pm_Init("eval");
// Trade_Init(0); the contract-data worker; the window, run modally (its
// destruction joins the worker).
class CScorecardApp {
 public:
  struct Steps : ProgramStartSteps {
    std::function<void()> klineInit;
    std::function<void(const std::string& owner)> pmInit;
    std::function<void(int environment)> tradeInit;
    // Starts the contract-data worker (Goods_Data_Init, then the ready flag).
    std::function<void()> startDataWorker;
    // Creates the window and runs it until it closes: the program's status.
    std::function<int(const std::string& userId)> runWindow;
  };

  explicit CScorecardApp(Steps steps);

  // Runs the start-up and the window; always false.
  bool InitInstance();
  // 0 after the window closed; 1 for the log-in box (no argument, a refused
  // user id); kProgramOtherInstanceStatus when another instance took the start.
  int ExitStatus() const { return m_exitStatus; }
  const ScorecardLaunch& Launch() const { return m_launch; }

 private:
  Steps m_steps;
  ScorecardLaunch m_launch;
  int m_exitStatus = 0;
};
