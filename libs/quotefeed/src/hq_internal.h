// Helpers shared by the adapter's sources.
#pragma once

#include <cstdarg>

namespace quotefeed {

// printf-style log entry (see WriteLog); cut at 1 KiB.
void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A trace line for whoever debugs the library: the foundation's debugger
// output (standard error when SUITE_DEBUG_TRACE is set).
void Trace(const char* text);

}  // namespace quotefeed
