// The crash handler: when a fatal signal reaches the process (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) it appends a text report (the
// signal, the fault address as module and offset, the x86-64 registers and a
// frame-pointer call stack) to the report file, appends its crash log lines
// and, when an account is set, the hand-off line "<account>;" (with its line
// end) to the crash log, and then lets the signal end the process as it would have without the
// handler. No memory dump is written: it would carry the process's memory,
// credentials included.
//
// The handler may run at any point of the program, inside malloc or with any
// lock held, so it only makes async-signal-safe calls: paths and texts are
// copied into static buffers at installation, numbers are formatted by hand,
// files are written with open/write/close, modules are found by reading
// /proc/self/maps with read(2). It allocates nothing and takes no lock. It runs
// on an alternate signal stack, so a stack overflow is reported too (on the
// installing thread, and on every thread that called PrepareCrashStack()).
#pragma once

#include <string>

namespace plat {

struct CrashHandlerConfig {
  std::string moduleName;    // names the program in the crash log
  std::string reportPath;    // the report file, appended to
  std::string crashLogPath;  // the crash log ("system/error/crash.txt")
};

// Installs the handler for the fatal signals, keeping the actions it replaces.
// False when a path is too long for the handler's buffers or a signal action
// could not be set (then nothing is installed).
bool InstallCrashHandler(const CrashHandlerConfig& config);
// Puts the replaced actions back (normal program end).
void UninstallCrashHandler();
bool CrashHandlerInstalled();

// The account of the hand-off line; empty: no hand-off line. Longer texts
// than 255 bytes are refused (false) and leave the account unchanged.
bool SetCrashAccount(const std::string& account);

// Takes back every fatal signal whose action another library replaced since
// installation; returns how many were taken back. Call it after loading a
// library (its start-up code may install a handler of its own).
int ReassertCrashHandler();

// Gives the calling thread an alternate signal stack, so that a stack overflow
// on it still writes a report; freed when the thread ends. True when the
// thread has one afterwards.
bool PrepareCrashStack();

// The name a report gives a signal with its code (si_code), after the
// exception names of the suite's reports: "ACCESS_VIOLATION" for SIGSEGV,
// "INT_DIVIDE_BY_ZERO" for an integer division, "ABORT" for SIGABRT, ...
const char* CrashSignalName(int signal, int code);

}  // namespace plat
