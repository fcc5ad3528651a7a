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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/compiled_format.h"
#include "platform/logqueue.h"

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
// A whole line (made by Log_FormatLine) appended to the default log.
void Log_DefaultLine(const std::string& line);
// While the default log has no path its lines go nowhere; a program that
// sets the path only part-way through its start calls this with true, and
// the lines written before the path is set go to standard error instead.
void Log_SetUnsetDefaultToStderr(bool on);

namespace log_detail {
// The start of the calling thread's lines this second ("<tid> <time> <").
std::string_view LineStart();
// "\r\n" made "\n" in `text` from `from` on, in place (no allocation).
void ConvertLineEndsFrom(std::string& text, std::size_t from);

// Bit i set: the format's i-th argument is a text (%s).
template <plat::format_detail::Literal F>
consteval std::uint64_t TextArguments() {
  const plat::ParsedFormat& f = plat::format_detail::kParsed<F>;
  std::uint64_t mask = 0;
  std::size_t argument = 0;
  for (std::size_t i = 0; i < f.count; ++i) {
    if (f.pieces[i].kind == plat::FormatKind::kEnd) continue;
    if (f.pieces[i].kind == plat::FormatKind::kText) mask |= std::uint64_t{1} << argument;
    ++argument;
  }
  return mask;
}

// The most bytes F's text makes beyond its text arguments: its literal
// pieces, 24 for a whole number or a character, 330 + the precision for a
// fixed-point one, a width each, and the line end.
template <plat::format_detail::Literal F>
consteval std::uint32_t FixedLineBound() {
  const plat::ParsedFormat& f = plat::format_detail::kParsed<F>;
  std::size_t n = 1;
  for (std::size_t i = 0; i < f.count; ++i) {
    const plat::FormatPiece& p = f.pieces[i];
    n += p.literalSize + p.width;
    if (p.kind == plat::FormatKind::kFixed || p.kind == plat::FormatKind::kFixedUpper) {
      n += 330 + static_cast<std::size_t>(p.precision);
    } else if (p.kind != plat::FormatKind::kEnd && p.kind != plat::FormatKind::kText) {
      n += 24;
    }
  }
  return static_cast<std::uint32_t>(n);
}

// Makes a queued line of F (a plat::LogRecord::Maker): its head, the message
// and a line end, "\r\n" made "\n", as Log_Default makes the line.
template <plat::format_detail::Literal F>
void MakeQueuedLine(std::string& out, const plat::LogRecord& record) {
  constexpr std::size_t kCount = [] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < plat::format_detail::kParsed<F>.count; ++i)
      if (plat::format_detail::kParsed<F>.pieces[i].kind != plat::FormatKind::kEnd) ++n;
    return n;
  }();
  constexpr std::uint64_t kTexts = TextArguments<F>();
  plat::FormatArg values[kCount + 1];
  record.Unpack(values);
  const char* texts = record.Texts();
  for (std::size_t i = 0; i < kCount; ++i)
    if ((kTexts >> i) & 1) values[i].text = texts + values[i].natural;
  const std::string_view head = record.Head();
  const std::size_t from = out.size();
  plat::AppendCompiledValues<F>(out, &head, 1, true, values);
  if (plat::HoldsCarriageReturn(head) || plat::CompiledMayHoldCarriageReturn<F>(values))
    ConvertLineEndsFrom(out, from);
}

// Queues a line of the default log for the log's thread (Log_DefaultCompiled);
// `originSize` is the length of `origin` (0 for none).
void QueueDefaultLine(plat::LogRecord::Maker make, std::uint32_t fixedBound, std::uint64_t textArguments,
                      const char* origin, std::size_t originSize, const plat::FormatArg* values, std::size_t count);

// What a queued line of the calling thread's default log begins with: the
// file's path where it lives for good (null: it does not, and the line goes
// through QueueDefaultLine) and the line's start this second.
struct QueuedLineHead {
  const char* kept = nullptr;
  std::uint32_t fileSize = 0;
  std::string_view start;
};
// The head of the next queued line into `head`, what the thread's batch
// gathered queued first; false when the line goes nowhere (no default log,
// standard error not asked for). The calling thread.
bool BeginQueuedLine(QueuedLineHead& head);

// `n` bytes at `from` copied to `to` (a text of a queued line).
[[gnu::always_inline]] inline void CopyQueuedText(char* to, const char* from, std::size_t n) {
  if (n <= 32) {
    plat::format_detail::CopyShort(to, from, n);
  } else {
    std::memcpy(to, from, n);
  }
}

// QueueDefaultLine for `kCount` values whose texts are the arguments of the
// bits of `kTexts`, known where the line is written: the same entry, its
// sizes added and its values and texts copied without a loop over a mask.
template <std::size_t kCount, std::uint64_t kTexts>
[[gnu::noinline]] void QueueLineOf(plat::LogRecord::Maker make, std::uint32_t fixedBound, const char* origin,
                                   std::size_t originSize, const plat::FormatArg* values) {
  QueuedLineHead head;
  if (!BeginQueuedLine(head)) return;
  const auto eachText = [&]<typename Step, std::size_t... I>(Step step, std::index_sequence<I...>) {
    (([&] {
       if constexpr (((kTexts >> I) & 1) != 0) step(I);
     }()),
     ...);
  };
  std::size_t textBytes = 0;
  eachText([&](std::size_t i) { textBytes += values[i].size; }, std::make_index_sequence<kCount>{});
  const std::size_t headBytes = head.start.size() + originSize + 2;
  const std::size_t texts = headBytes + textBytes;
  plat::LogRecord* r = head.kept != nullptr && headBytes <= 0xffff
                           ? plat::BeginLogEntry(plat::LogEntryBytes(kCount, texts))
                           : nullptr;
  if (r == nullptr) [[unlikely]] {
    QueueDefaultLine(make, fixedBound, kTexts, origin, originSize, values, kCount);
    return;
  }
  // The rest of the fresh header stays as BeginLogEntry made it (no path among the texts).
  r->make = make;
  r->file = head.kept;
  r->fileSize = head.fileSize;
  r->valueCount = static_cast<std::uint8_t>(kCount);
  r->headSize = static_cast<std::uint16_t>(headBytes);
  r->textSize = static_cast<std::uint32_t>(texts);
  r->bound = fixedBound + static_cast<std::uint32_t>(texts);
  plat::FormatArg* v = r->Values();
  for (std::size_t i = 0; i < kCount; ++i) v[i] = values[i];
  char* p = reinterpret_cast<char*>(v + kCount);
  plat::format_detail::CopyShort(p, head.start.data(), head.start.size());
  p += head.start.size();
  CopyQueuedText(p, origin, originSize);
  p += originSize;
  *p++ = '>';
  *p++ = ':';
  std::uint32_t at = static_cast<std::uint32_t>(headBytes);
  eachText(
      [&](std::size_t i) {
        plat::FormatArg& a = v[i];
        CopyQueuedText(p, a.text, a.size);
        p += a.size;
        a.natural = at;
        at += static_cast<std::uint32_t>(a.size);
      },
      std::make_index_sequence<kCount>{});
  plat::QueueLogEntry();
}
}  // namespace log_detail

// Log_Default with a format the compiler reads and checks against the
// arguments (plat::AppendCompiled: its directives), for the lines of hot
// roads: the same line, byte for byte, but made on the log's own thread
// (platform/logqueue.h). The calling thread copies the values, the texts
// and the line's start into the log's queue and goes on; the line reaches
// the file in its place among the process's lines, at the latest about a
// millisecond later (at once on Log_Flush, a direct write, the exit or a
// crash). E.g.
//   Log_DefaultCompiled<"orderRef=%d code=%s">(fn, ref, code);
// Any thread; a format or argument the header does not take does not compile.
// (Inline, so that the length of an origin the caller names by a literal is
// known where it is called.)
template <plat::format_detail::Literal F, typename... Args>
[[gnu::always_inline]] inline void Log_DefaultCompiled(const char* origin, const Args&... args) {
  static_assert(sizeof...(Args) <= 64, "at most 64 arguments");
  const plat::CompiledArgs<F, Args...> packed(args...);
  log_detail::QueueLineOf<sizeof...(Args), log_detail::TextArguments<F>()>(
      &log_detail::MakeQueuedLine<F>, log_detail::FixedLineBound<F>(), origin,
      origin != nullptr ? __builtin_strlen(origin) : 0, packed.values);
}
template <plat::format_detail::Literal F, typename... Args>
void Log_AppendLineCompiled(std::string& out, const char* origin, const Args&... args) {
  const std::string_view head[] = {log_detail::LineStart(),
                                   origin != nullptr ? std::string_view(origin) : std::string_view(), ">:"};
  plat::AppendCompiledLine<F>(out, head, 3, true, args...);
}

// Decimal id of the calling thread as the log line shows it.
int Log_ThreadId();

// Writes every line queued for the log's thread before the call (by any
// thread) to its file now. Any thread.
void Log_Flush();

// While a LogBatch lives, the lines the calling thread makes itself (through
// any of the functions above but Log_DefaultCompiled) are gathered in the
// thread's buffer instead of being written one by one; Log_FlushBatch writes
// them with one write, and so does the end of the outermost batch. Lines
// queued for the log's thread (Log_DefaultCompiled, a module's text) take
// what the batch gathered before them along into the queue, so the file
// keeps the thread's order. Batches nest (the inner ones join the outer);
// other threads are not affected.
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
// the host: true when `path` is the calling thread's default log file, and
// the text is queued for the log's thread as it stands (in its place among
// the thread's lines, Log_DefaultCompiled); false otherwise, and the module
// writes it itself. A module carries its own copy of the file code and
// finds this by name, so every program that links this library exports it.
extern "C" bool Log_AppendModuleText(const char* path, const char* text, size_t size);
// A formula module's order line (formula/order_line.h) for the file at
// `path`, offered to the host as its fields: true when `path` is the calling
// thread's default log file and the line is queued in its place among the
// thread's lines, to be made on the log's thread byte for byte as the module
// makes it (plat::AppendCompiled<kFormulaOrderLine>); false otherwise, and
// the module makes the line itself. Exported as Log_AppendModuleText is.
extern "C" bool Log_AppendModuleOrderLine(const char* path, const char* word, int count, double fill, double asked,
                                          int direction, int buyNum, double addPrice);
