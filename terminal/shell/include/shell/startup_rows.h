// The terminal's start-up list: the process-wide objects of every module made
// in one explicit order before the application starts its work, and ended
// in the reverse order at exit.
//
// Each row has a number (its place in the order; rows of one number run in
// the order they were added), a name for the log, a start (makes the row's
// objects: a heap singleton through its module's accessor, a table, a
// handler) and an optional end. The program's one composition file adds the
// rows of every subsystem it holds and calls Start first thing; rows holding
// widgets or fonts run right after the application object exists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"

class StartupRows {
 public:
  struct Row {
    int number = 0;
    std::string name;
    std::function<void()> start;
    std::function<void()> end;  // may be empty
  };

  // Adds a row; refused (false) once Start ran. Main thread.
  bool Add(Row row);
  // Starts every row in order of number. False, running nothing, on a second
  // call: every object is made once. Main thread, before other threads exist.
  bool Start();
  // Ends the started rows in the reverse order of their start; a second
  // call does nothing. Main thread, at exit.
  void End();
  bool Started() const { return m_started; }

 private:
  std::vector<Row> m_rows;
  size_t m_startedRows = 0;
  bool m_started = false;
  bool m_ended = false;
};

// The rows of the objects the terminal shell and the services below it hold
// today, with their numbers: 7 the crash handler for "RIVEZAD" (its end puts
// the signal actions back), 9 the logic module, 12 the strategy-id table,
// 15 the history conversion's two record tables, 17 the message log, 19 the
// market-data and trading singletons, 21 the five library-load hooks
// (StartupRows_LoadHooks of StartupRows_LibraryLoadFunctions, each giving the crash handler
// back the signals a library's start-up took; ended in reverse order). Other
// subsystems add theirs in the program's composition file.
void Shell_AddStartupRows(StartupRows& rows);

// The loading functions of row 21, in their order.
const std::vector<std::string>& StartupRows_LibraryLoadFunctions();
// One load hook with `step` on each function, in order. A function the
// platform's loader does not have gives one debugger-output line
// "[<pid> - <program path>] impossible to find <function>" and an inactive
// hook; the start goes on. End them in reverse order (the last first).
std::vector<std::unique_ptr<plat::LoadHook>> StartupRows_LoadHooks(const std::vector<std::string>& functions,
                                                                   const std::function<void()>& step);
