// The copy-trading program's start-up without a window: the launch argument
// the terminal passes (user id and four server fields), the names of the
// program, and CMirrordeskApp, the start-up sequence with each step a seam
// (the program's compose.cpp installs the real steps, tests record them).
#pragma once

#include <functional>
#include <string>

#include "foundation/program_instance.h"

inline constexpr const char* kMirrordeskCaption = "跟单系统";
inline constexpr const char* kMirrordeskCrashModule = "MIRRORDESK";
inline constexpr const char* kMirrordeskLogFile = "system/error/decumentary.txt";
inline constexpr const char* kMirrordeskVersion = "1.88";

// The launch argument read: accepted only with all five "|" fields and a user
// id the suite accepts (a shorter one would leave the servers unread).
ProgramLaunch Mirrordesk_ReadLaunchArgument(const std::string& argument);
// The lock and socket of an edition: "mirrordesk" and "mirrordesk_Sp".
std::string Mirrordesk_InstanceName(bool spEdition);
// "<product>跟单系统": the product title the window's title starts with.
std::string Mirrordesk_ProductTitle(const std::string& displayName);

// CMirrordeskApp: the start-up, in this order: (the crash handler, main);
// read the argument, an empty or short one or a refused user id: the log-in
// box, exit 1 (no lock, log or thread); the single-instance check (before
// anything is written); the log reset and its path; the settings files for
// the user's market type; SetUserId (user, "", "1.88"); the program's user
// id; each refused server field told; the servers; Trade_Init; the
// contract-data thread; the window, run modally; the thread stopped.
class CMirrordeskApp {
 public:
  struct Steps : ProgramStartSteps {
    std::function<void(const std::string& marketType)> fileSettingInitFor;
    std::function<void(const std::string& userId)> setProgramUserId;
    std::function<void()> tradeInit;
    std::function<void()> startDataWorker;
    std::function<int(const std::string& userId)> runWindow;
    // Tells the contract-data thread to stop and waits for it, at most 5 s.
    std::function<void()> stopDataWorker;
  };

  explicit CMirrordeskApp(Steps steps);
  bool InitInstance();
  int ExitStatus() const { return m_exitStatus; }
  const ProgramLaunch& Launch() const { return m_launch; }

 private:
  Steps m_steps;
  ProgramLaunch m_launch;
  int m_exitStatus = 0;
};
