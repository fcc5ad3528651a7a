// One roll-back, in this order: the arguments and the version folder are
// checked before anything is touched; the main program is stopped; the
// backup folder is pruned (never the version asked for) with its record in
// system/error/BackupRecord.txt; system/temp/update_package is emptied; the
// version's files are copied over the installation; the user is asked whether
// to start the main program again. The window and the processes are reached
// through `RollbackServices`; every step writes the run log.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kRevertoolDefaultProgram = "dedizirez";
inline constexpr const char* kRevertoolStartText = "回滚操作耗时可能较长，请耐心等待,不要关闭回滚程序。";

struct RollbackServices {
  std::function<void(const std::string&)> status;              // the window's status line
  std::function<int(const std::string& program)> stopProgram;  // the processes stopped
  std::function<bool()> askRestart;                          // "回滚版本成功，是否重新启动程序"
  std::function<bool(const std::string& program, std::string& error)> startProgram;
  std::function<void(const std::string&)> showError;        // a box owned by the window
  std::function<void(int ms)> wait;
};

class RollbackRun {
 public:
  enum Result { kRestored = 0, kBadArguments = 1, kNoVersionFolder = 3 };

  explicit RollbackRun(RollbackServices services);
  // `args`: the command line after the program name, our own options taken out.
  Result Run(const std::vector<std::string>& args);

  // The main program's file name: "strAppName" of config/sysconfig.json, the
  // built-in terminal name when the file gives none.
  static std::string MainProgramName();
  // The main program started again may only be a regular executable file in
  // the installation folder, named without a separator; "" when it may, else why not.
  static std::string WhyNotStartable(const std::string& folder, const std::string& name);

 private:
  void CleanBackup(const std::string& requested);
  void RestartProgram(const std::string& name);

  RollbackServices m_services;
};
