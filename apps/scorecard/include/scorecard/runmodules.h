// The strategies of one run started from the command line: a formula of the
// catalogue, a module file, or a script built by `scriptc --build` for this
// run only. The run has a private 0700 folder of its own (the host's module
// copies and the scripts' builds); module files are listed with the strategy
// host for this process only, under names of this run.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The exit status of backtest, optimise and replay when a --strategy file is
// refused (RunModules::RefusedStrategyFile).
inline constexpr int kExitRefusedFile = 5;

class RunModules {
 public:
  // The refusal of a --strategy that names a file (a module ".so" or a script
  // ".txt") that is no regular file (a FIFO, a device, a folder) or holds more
  // than 4 GiB: "FILE: not a regular file (a FIFO)" (plat::RefusedDataFile),
  // looked at without opening it. Nothing for a catalogue name, or a file
  // that may be read (a missing one is Prepare's to name). Any thread.
  static std::optional<std::string> RefusedStrategyFile(const std::string& strategy);

  RunModules() = default;
  // Close().
  ~RunModules();
  // Unlists the run's modules and removes its folder; again, nothing.
  void Close();
  RunModules(const RunModules&) = delete;
  RunModules& operator=(const RunModules&) = delete;

  // The installation folder a command was given (--dir): this process's, and
  // the application folder of every formula module it loads (their logs go
  // below it, not below the program's folder). Called before threads start.
  static void UseInstallation(const std::string& dir);
  // The program's stop flag (its Ctrl-C and SIGTERM handler sets it to the
  // signal): a script being built when it is set has its build stopped (the
  // compiler is passed the signal, ends the build's processes and leaves no
  // files) and Prepare says so. Called before threads start.
  static void WatchStop(const std::atomic<int>& signal);
  // Makes the private folder ("<tmp>/<tag>.XXXXXX") and points the host's
  // module copies into it; the reason when it cannot.
  std::string Open(const std::string& tag);
  // `name` is what the host loads, `display` the strategy's name for the
  // user; the first problem found (texts of the evaluation window), else empty.
  std::string Prepare(const std::string& strategy, std::string& name, std::string& display);
  // The formula's parameter values with `params` (NAME=VALUE pairs) put over
  // its defaults; the problem, else empty.
  // The class name a script's file stem is built under: the stem itself
  // when it is a name the compiler takes (ASCII letters, digits and "_",
  // and letters beyond ASCII as a Chinese name), else the stem with every
  // other character made "_" and "S_" put before a leading digit
  // ("ma-cross" -> "ma_cross", "3ma" -> "S_3ma"); "Strategy" for a stem
  // with nothing left. Any thread.
  static std::string ScriptClassName(const std::string& stem);
  // The formula catalogue of `user` (the catalogue of the installation for
  // an empty one) made the host's list of names, as the evaluation window
  // loads it at its start; false when formula.db cannot be opened.
  static bool LoadCatalogue(const std::string& user);
  static std::string ResolveParams(const std::string& name, const std::string& strategy,
                                   const std::vector<std::pair<std::string, std::string>>& params,
                                   std::vector<double>& values);

 private:
  std::string m_tag;
  std::string m_private;
  std::vector<std::string> m_registered;
};
