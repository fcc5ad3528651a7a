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
#include <string>
#include <vector>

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
// 17 the message log, 19 the market-data and trading singletons. Other
// subsystems add theirs in the program's composition file.
void Shell_AddStartupRows(StartupRows& rows);
