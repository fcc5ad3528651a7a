// The adapter's log entries and traces, through the foundation's log writer:
// entries are appended to the terminal's default log "system/error/formula.txt"
// of the host program's folder, traces go to the debugger output
// (standard error when SUITE_DEBUG_TRACE is set).
#include <cstdio>

#include "foundation/log.h"
#include "platform/format.h"
#include "quotefeed/hq_adapter.h"
#include "hq_internal.h"

namespace quotefeed {

void WriteLog(const std::string& entry) {
  File_WriteLog("system/error/formula.txt", (entry + "\n").c_str());
}

void LogF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string entry = plat::VFormat(format, args);
  va_end(args);
  WriteLog(entry);
}

void Trace(const char* text) { Sys_DebugTrace("%s", text); }

}  // namespace quotefeed
