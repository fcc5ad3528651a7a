// The program's crash handler and its files below the installation folder:
//
// - the report "system/error/<module>_<YYYYMMDDhhmmss>.RPT" (the time of
//   installation, so one name per run; appended to): the signal, the fault
//   address, the registers and the call stack of every crash of the run;
// - the crash log "system/error/crash.txt": crash log lines and, when an
//   account is set, the hand-off line "<account>;" (ended like every line) that the
//   message centre reads, mails and deletes.
//
// The handler itself is platform/crash.h (async-signal-safe; no memory dump).
#pragma once

#include <string>

// Installs the handler for the program `moduleName` (once per process, at
// start; a second call renews the report name). False when it could not be installed.
bool Error_InitCrashHandler(const std::string& moduleName);
// Puts the signal actions back that the handler replaced (normal program end).
void Error_ReleaseCrashHandler();
// The account of the hand-off line: the logged-in user, set once the login
// window has closed. Empty: a crash appends no hand-off line.
void Error_SetCrashAccount(const std::string& userId);
// The report of this run ("" before installation).
std::string Error_GetCrashReportPath();

// Appends "YYYY-MM-DD hh:mm:ss " + the formatted text (at most 2,000 bytes)
// + a line end to the crash log; false when nothing could be written.
bool Error_CrashLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the bytes to the crash log as they are.
bool Error_AppendCrashText(const std::string& text);
