// The log writer and the log files of the installation folder.
//
// Every log line follows one convention: "%d %s <%s>:" (thread id, local time
// "YYYY-MM-DD hh:mm:ss", the name of the operation or thread that logs)
// followed by the message and a line end. File_WriteLog appends the text as
// given; Log_Write and Log_Default build the line first.
//
// Paths given to these functions are relative to the installation folder,
// use '/' (a '\' is read as '/'), and never begin with a separator.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/compiled_format.h"

// Append `text` to the file `path` below the installation folder. Lines of
// different threads never interleave. Outside a LogBatch (below) the text
// reaches the file with one write before the call returns (nothing is lost
// when the program dies), through a handle kept open between lines. A null or
// empty path, or a null text, writes nothing. "\r\n" line ends are written as
// "\n".
void File_WriteLog(const char* path, const char* text);

// The default log file ("system/error/formula.txt" once the program has started).
void File_SetLogFilePath(const std::string& path);
std::string File_GetLogFilePath();

// Folder of the running program without a trailing separator.
std::string File_GetModuleDir();

// Per-run reset of a log or flag file: keeps one ".bak" copy of the previous
// run and empties the file. The default log is only rotated past 5 MiB.
void File_ResetDebugLog(const char* path);

// Content of a small flag file (at most 1024 bytes, up to its first NUL);
// `out` stays empty for a missing or larger file.
void File_ReadFlagFile(const char* path, std::string& out);

// Size of a file in bytes, or -1 (with a line in the default log).
long long Formula_FileSize(const std::string& path);
long long File_FileSize(const std::string& path);
// Size of an open file; its position is kept.
long long File_GetOpenFileSize(std::FILE* file);

// Debugger output: the text plus a line end goes to the trace sink (standard
// error when the environment variable SUITE_DEBUG_TRACE is set, else nowhere).
bool Sys_DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The wide trace is switched off; kept for its callers.
bool Sys_DebugTraceW(const wchar_t* format, ...);
// Replace the trace sink (tests, programs with a debug window). Empty restores the default.
void Sys_SetDebugTraceSink(std::function<void(std::string_view)> sink);

// Build one log line: "<tid> <YYYY-MM-DD hh:mm:ss> <origin>:" + message + "\n".
std::string Log_FormatLine(const char* origin, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same line appended to `out` (a buffer the caller reuses). Any thread.
void Log_AppendLine(std::string& out, const char* origin, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Build a line and append it to `path`.
void Log_Write(const char* path, const char* origin, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Build a line and append it to the default log.
void Log_Default(const char* origin, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with a message taken as it stands (no format to read).
void Log_DefaultText(const char* origin, std::string_view message);

namespace log_detail {
// Where a default-log line is made: the calling thread's batch (`inBatch`)
// or the caller's spare string, from `start` on; `lineStart` the start of
// the thread's lines this second ("<tid> <time> <"). `text` null when the
// thread's batch has no default log to gather for (the line goes nowhere).
// The calling thread.
struct LineRoom {
  std::string* text = nullptr;
  std::size_t start = 0;
  bool inBatch = false;
  std::string_view lineStart;
};
LineRoom BeginDefaultLine(std::string& spare);
// Ends the line made in `room` (line end included): in the batch as
// Log_Default ends its lines there, else written to the default log now.
// `mayHoldCarriageReturn` false: the line holds no '\r', so its line ends
// need no conversion in the batch.
void EndDefaultLine(const LineRoom& room, bool mayHoldCarriageReturn = true);
// The start of the calling thread's lines this second, as above.
std::string_view LineStart();
}  // namespace log_detail

// Log_Default and Log_AppendLine with a format the compiler reads and checks
// against the arguments (plat::AppendCompiled: its directives), for the
// lines of hot roads: the same line, byte for byte, made without reading
// the format at run time. E.g.
//   Log_DefaultCompiled<"orderRef=%d code=%s">(fn, ref, code);
// Any thread; a format or argument the header does not take does not compile.
template <plat::format_detail::Literal F, typename... Args>
void Log_DefaultCompiled(const char* origin, const Args&... args) {
  std::string spare;
  const log_detail::LineRoom room = log_detail::BeginDefaultLine(spare);
  if (room.text == nullptr) return;
  const plat::CompiledArgs<F, Args...> packed(args...);
  const std::string_view from = origin != nullptr ? std::string_view(origin) : std::string_view();
  const std::string_view head[] = {room.lineStart, from, ">:"};
  plat::AppendCompiledValues<F>(*room.text, head, 3, true, packed.values);
  // The line's start is digits, a time and " <": no carriage return.
  log_detail::EndDefaultLine(room,
                             plat::HoldsCarriageReturn(from) || plat::CompiledMayHoldCarriageReturn<F>(packed.values));
}
template <plat::format_detail::Literal F, typename... Args>
void Log_AppendLineCompiled(std::string& out, const char* origin, const Args&... args) {
  const std::string_view head[] = {log_detail::LineStart(),
                                   origin != nullptr ? std::string_view(origin) : std::string_view(), ">:"};
  plat::AppendCompiledLine<F>(out, head, 3, true, args...);
}

// Decimal id of the calling thread as the log line shows it.
int Log_ThreadId();

// While a LogBatch lives, the lines the calling thread logs (through any of
// the functions above) are gathered in the thread's buffer instead of being
// written one by one; Log_FlushBatch writes them with one write, and so does
// the end of the outermost batch. The order road opens one per order and
// flushes right before a command leaves for the broker, so every line about
// an order is in its file before the order is sent, at the cost of one
// system call instead of one per line. Batches nest (the inner ones join the
// outer); other threads are not affected.
class LogBatch {
 public:
  LogBatch();
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;
};
// Writes the calling thread's gathered lines now (nothing when there are none).
void Log_FlushBatch();

// Lines of one file taken out of a thread's batch, for another thread to
// write (the order road hands an order's lines to the thread that sends it).
struct LogLines {
  std::string path;
  std::string text;
};
// Takes the calling thread's gathered lines out of its batch, which goes on
// gathering; empty when the thread has none or no batch.
LogLines Log_TakeBatch();
// The same into `out`: its path is assigned and its text swapped with the
// batch's, whose room the batch keeps gathering in (cleared), so a caller
// that hands back the same record order after order allocates nothing.
// False, `out` left as it is, when the thread has no lines or no batch.
// The calling thread.
bool Log_TakeBatchInto(LogLines& out);
// The default log's path (File_GetLogFilePath) as the calling thread last
// read it, read again after every File_SetLogFilePath: no lock and no copy
// once read. The reference stays good on this thread until its next call.
const std::string& File_ThreadLogFilePath();
// Appends `text` (whole lines, as gathered) to `path` now with one write,
// whatever batch the calling thread has. An empty path or text writes nothing.
void Log_WriteNow(const std::string& path, std::string_view text);
// Whether the calling thread gathers its lines in a batch now.
bool Log_InBatch();
// A wait the calling thread passes before it next writes its own lines: set
// inside a batch by a thread that handed lines to another thread to write
// and goes on without waiting for them, so that what it logs afterwards
// still follows them in the file. It is passed, once, before the thread's
// next write of its own, in this batch (Log_FlushBatch, a line for another
// file, its end) or after it (a later batch, a line written at once); a
// batch that ends with nothing to write keeps it. A new barrier replaces
// the last; outside a batch none is set.
void Log_SetBatchBarrier(std::function<void()> wait);
// Passes (runs and drops) the calling thread's barrier now, if it has one.
void Log_PassBatchBarrier();
// A formula module's log text for the file at `path` (absolute), offered to
// the host: true when the calling thread gathers lines for that file in a
// batch, and the text joins them as it stands (written with them, in its
// place among them); false otherwise, and the module writes it itself. A
// module carries its own copy of the file code and finds this by name, so
// every program that links this library exports it.
extern "C" bool Log_AppendModuleText(const char* path, const char* text, size_t size);
