// The optimiser program's start-up without a window: the launch argument the
// editor passes (user id, four server fields, the strategy's name), the
// user's market type, the single-instance name, the title, and
// CParamtunerApp, the start-up sequence with each step a seam (the program's
// compose.cpp installs the real steps, tests record them).
#pragma once

#include <functional>
#include <string>

#include "foundation/program_instance.h"

inline constexpr const char* kOptimiserCaption = "策略优化";
inline constexpr const char* kOptimiserCrashModule = "PARAMTUNER";
inline constexpr const char* kOptimiserLogFile = "system/error/optimize.txt";
// The tick server's port beside the quote server's address (setting "TickServerPort").
inline constexpr const char* kOptimiserTickServerPort = "9018";
inline constexpr const char* kOptimiserVersion = "1.88";
inline constexpr const char* kOptimiserHostOwner = "Optimize";

// The launch argument: the five fields of every satellite program and field
// 5, the strategy's name as sent ("&&&" kept).
struct OptimiserLaunch {
  ProgramLaunch program;
  std::string strategy;
};
OptimiserLaunch Optimiser_ReadLaunchArgument(const std::string& argument);

// The lock and socket of an edition: "Paramtuner_Sp" for the domestic
// edition, "Paramtuner" for the foreign-futures one.
std::string Optimiser_InstanceName(bool spEdition);
// "策略优化-<user>-<strategy>".
std::string Optimiser_WindowTitle(const std::string& userId, const std::string& strategy);

// CParamtunerApp: the start-up, in this order: (the crash handler, main);
// read the argument, an empty one or a refused user id: the log-in box, exit
// 1; the single-instance check (before anything is written); the log reset
// and its path; the settings files for the user's market type; the line
// "<argument> 导入参数"; SetUserId (user, "", "1.88"); the tick server (the
// quote server's address, port 9018 or the setting) and the servers; Kline_Init;
// Pm_Init("Optimize"); the bookkeeping layer's start (no authentication-code
// download); the contract-data worker; the window, run modally; the worker
// joined.
class CParamtunerApp {
 public:
  struct Steps : ProgramStartSteps {
    std::function<void(const std::string& marketType)> fileSettingInitFor;
    std::function<void(const std::string& line)> log;
    std::function<void()> klineInit;
    std::function<void(const std::string& owner)> pmInit;
    std::function<void()> tradeInit;
    std::function<void()> startDataWorker;
    std::function<int(const std::string& userId, const std::string& strategy)> runWindow;
    std::function<void()> joinDataWorker;
  };

  explicit CParamtunerApp(Steps steps);
  bool InitInstance();
  int ExitStatus() const { return m_exitStatus; }
  const OptimiserLaunch& Launch() const { return m_launch; }

 private:
  Steps m_steps;
  OptimiserLaunch m_launch;
  int m_exitStatus = 0;
};
