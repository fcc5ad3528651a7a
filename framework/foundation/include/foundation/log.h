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
#include <type_traits>
#include <utility>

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

// Decimal id of the calling thread as the log line shows it.
int Log_ThreadId();

template <plat::format_detail::Literal F, typename... Args>
void Log_AppendLineCompiled(std::string& out, const char* origin, const Args&... args);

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

// ---- Fixed records: lines the log's own thread makes --------------------------------
//
// A thread that hands its lines to the log's thread (LogWriterHandOff,
// below) keeps in its batch, for each line of a compiled format, a record
// of the line's fields: the function that makes the line, its time (the
// second it was logged), the thread's id, the values of the numbers and
// copies of the texts. The log's thread makes the line from it, the same
// bytes Log_Default makes. Other lines of the batch (made at run time, a
// module's text) are kept as text records.
struct RecordHead {
  // Appends the line the record at `record` makes to `out` (the log's thread).
  void (*make)(std::string& out, const char* record);
  std::int64_t second;  // the time value the line was logged at
  std::int32_t tid;     // the logging thread's id, as Log_ThreadId gives it
  std::uint32_t size;   // the record's bytes, its head included
  std::uint32_t originSize;
};
// A record's most bytes; a line of longer texts is made at once, a text record.
inline constexpr std::size_t kRecordRoom = 512;
// Whether the calling thread hands its batched lines to the log's thread
// (set by LogWriterHandOff).
extern constinit thread_local bool t_handsRecords;
// The calling thread's gathered records for the default log; null when it
// gathers none (no batch, no default log). The calling thread.
std::string* RecordBatch();
// The time value and id a record of the calling thread carries.
std::int64_t RecordSecond();
// The start of the lines of thread `tid` in `second` ("<tid> <time> <"), as
// LineStart makes it; good until the next call. The log's thread.
std::string_view LineStartOf(std::int32_t tid, std::int64_t second);
// "\r\n" as "\n" in `text` from `from` on.
void ConvertLineEnds(std::string& text, std::size_t from);
// A whole line (line end converted) as a text record appended to `batch`.
void AppendTextRecord(std::string& batch, std::string_view line);

// Whether each argument of F is a text.
template <plat::format_detail::Literal F>
consteval auto TextArguments() {
  struct Flags {
    bool text[plat::kMostFormatPieces]{};
  } flags;
  const plat::ParsedFormat& f = plat::format_detail::kParsed<F>;
  std::size_t n = 0;
  for (std::size_t i = 0; i < f.count; ++i)
    if (f.pieces[i].kind != plat::FormatKind::kEnd) flags.text[n++] = f.pieces[i].kind == plat::FormatKind::kText;
  return flags;
}

// A record of F with Count arguments: the head, one 8-byte slot an argument
// (a number's bits as plat::FormatArg holds them; a text's offset from the
// texts' start in the low half and its size in the high one), then the
// origin's bytes and the texts'. Its line made by the log's thread.
template <plat::format_detail::Literal F, std::size_t Count>
void MakeRecordLine(std::string& out, const char* record) {
  RecordHead h;
  std::memcpy(&h, record, sizeof h);
  std::uint64_t cells[Count + 1];
  if constexpr (Count > 0) std::memcpy(cells, record + sizeof h, Count * sizeof(std::uint64_t));
  const char* texts = record + sizeof h + Count * sizeof(std::uint64_t);
  constexpr auto isText = TextArguments<F>();
  plat::FormatArg values[Count + 1];
  for (std::size_t i = 0; i < Count; ++i) {
    if (isText.text[i]) {
      values[i].text = texts + (cells[i] & 0xffffffffu);
      values[i].size = static_cast<std::size_t>(cells[i] >> 32);
    } else {
      values[i].natural = cells[i];
    }
  }
  const std::string_view origin(texts, h.originSize);
  const std::string_view head[] = {LineStartOf(h.tid, h.second), origin, ">:"};
  const std::size_t start = out.size();
  plat::AppendCompiledValues<F>(out, head, 3, true, values);
  if (plat::HoldsCarriageReturn(origin) || plat::CompiledMayHoldCarriageReturn<F>(values)) ConvertLineEnds(out, start);
}

// The line F makes of `args` now, a text record (texts past a record's room).
template <plat::format_detail::Literal F, typename... Args>
[[gnu::noinline]] void AppendMadeRecord(std::string& batch, const char* origin, const Args&... args) {
  std::string line;
  Log_AppendLineCompiled<F>(line, origin, args...);
  AppendTextRecord(batch, line);
}

// The texts' bytes a record takes for one argument.
template <typename T>
[[gnu::always_inline]] inline std::size_t TextBytes(const T& value) {
  using U = plat::format_detail::Bare<T>;
  if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    return value.size();
  } else if constexpr (plat::format_detail::kIsText<T>) {
    return value != nullptr ? std::strlen(value) : 6;  // "(null)"
  } else {
    return 0;
  }
}

// One argument's slot written at `slot`, its text (if any) at `texts + at`.
template <typename T>
[[gnu::always_inline]] inline void PutSlot(char* slot, char* texts, std::size_t& at, const T& value, std::size_t size) {
  if constexpr (plat::format_detail::kIsText<T>) {
    const plat::FormatArg a = plat::format_detail::Pack(value);
    plat::format_detail::CopyShort(texts + at, a.text, size);
    const std::uint64_t s = static_cast<std::uint64_t>(at) | (static_cast<std::uint64_t>(size) << 32);
    std::memcpy(slot, &s, sizeof s);
    at += size;
  } else {
    const plat::FormatArg a = plat::format_detail::Pack(value);
    std::memcpy(slot, &a.natural, sizeof a.natural);
  }
}

template <plat::format_detail::Literal F, typename... Args, std::size_t... I>
[[gnu::always_inline]] inline void AppendRecordOf(std::string& batch, const char* origin, std::index_sequence<I...>,
                                                  const Args&... args) {
  constexpr std::size_t Count = sizeof...(Args);
  const std::size_t originSize = origin != nullptr ? std::strlen(origin) : 0;
  const std::size_t sizes[Count + 1] = {TextBytes(args)..., 0};
  std::size_t size = sizeof(RecordHead) + Count * sizeof(std::uint64_t) + originSize;
  for (std::size_t i = 0; i < Count; ++i) size += sizes[i];
  if (size > kRecordRoom) return AppendMadeRecord<F>(batch, origin, args...);
  alignas(16) char room[kRecordRoom];
  const RecordHead h{&MakeRecordLine<F, Count>, RecordSecond(), Log_ThreadId(), static_cast<std::uint32_t>(size),
                     static_cast<std::uint32_t>(originSize)};
  std::memcpy(room, &h, sizeof h);
  char* const texts = room + sizeof h + Count * sizeof(std::uint64_t);
  plat::format_detail::CopyShort(texts, origin, originSize);
  std::size_t at = originSize;
  (PutSlot(room + sizeof h + I * sizeof(std::uint64_t), texts, at, args, sizes[I]), ...);
  batch.append(room, size);
}

// A record of F made with `args` appended to `batch`: the fields copied,
// nothing formatted.
template <plat::format_detail::Literal F, typename... Args>
[[gnu::always_inline]] inline void AppendRecord(std::string& batch, const char* origin, const Args&... args) {
  static_assert(plat::format_detail::ArgumentsFit<Args...>(plat::CompiledFormat<F>()),
                "the arguments are not, in number and kind, what the format's directives read");
  AppendRecordOf<F>(batch, origin, std::index_sequence_for<Args...>(), args...);
}
}  // namespace log_detail

// Log_Default and Log_AppendLine with a format the compiler reads and checks
// against the arguments (plat::AppendCompiled: its directives), for the
// lines of hot roads: the same line, byte for byte, made without reading
// the format at run time. E.g.
//   Log_DefaultCompiled<"orderRef=%d code=%s">(fn, ref, code);
// Any thread; a format or argument the header does not take does not compile.
template <plat::format_detail::Literal F, typename... Args>
void Log_DefaultCompiled(const char* origin, const Args&... args) {
  if (log_detail::t_handsRecords) {
    // A thread that hands its lines on copies the line's fields only.
    if (std::string* batch = log_detail::RecordBatch()) return log_detail::AppendRecord<F>(*batch, origin, args...);
  }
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


// While a LogBatch lives, the lines the calling thread logs (through any of
// the functions above) are gathered in the thread's buffer instead of being
// written one by one; Log_FlushBatch writes them with one write, and so does
// the end of the outermost batch. The order road opens one per order and
// flushes right before a command leaves for the broker, so every line about
// an order is in its file before the order is sent (or, on a thread that
// hands its lines to the log's thread, handed to it), at the cost of one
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
  // `text` holds the fixed records of a thread that hands its lines to the
  // log's thread (LogWriterHandOff), not the lines themselves.
  bool records = false;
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
// The same for taken lines: records are handed to the log's thread (their
// room swapped for an empty one), lines written now. Nothing for an empty
// path or text.
void Log_WriteNow(LogLines& lines);
// A line of format F for the taken lines `lines`, as Log_AppendLineCompiled
// makes it: a record when they are records.
template <plat::format_detail::Literal F, typename... Args>
void Log_AppendTakenCompiled(LogLines& lines, const char* origin, const Args&... args) {
  if (lines.records) return log_detail::AppendRecord<F>(lines.text, origin, args...);
  Log_AppendLineCompiled<F>(lines.text, origin, args...);
}

// The log's own thread. While a LogWriterHandOff lives, the lines the
// calling thread gathers in a LogBatch are handed to that thread when the
// batch writes them (its end, Log_FlushBatch, an order's command step),
// instead of being written by the calling thread: the lines of compiled
// formats (Log_DefaultCompiled) as fixed records of their fields, made into
// text there, the others as the text they are. The log's thread writes
// them in the order they were handed, and every line written later by any
// thread (File_WriteLog, a batch of a thread that does not hand its lines
// on) waits for the ones handed before it, so the file holds them in that
// order. A thread handing lines on wakes the log's thread when it falls
// idle (Log_WakeWriter) or once 64 KiB wait; a bursting strategy worker so
// leaves one write for many orders. At the program's end the log's thread
// writes what it has; lines handed after that are written at once. A
// strategy's worker thread holds one while it runs quotes. The calling
// thread; not nested.
class LogWriterHandOff {
 public:
  LogWriterHandOff();
  // Wakes the log's thread and waits until it wrote this thread's lines.
  ~LogWriterHandOff();
  LogWriterHandOff(const LogWriterHandOff&) = delete;
  LogWriterHandOff& operator=(const LogWriterHandOff&) = delete;
};
// Wakes the log's thread when the calling thread handed it lines since it
// last woke it (cheap otherwise): a thread that hands lines on calls it
// before it waits for more work.
void Log_WakeWriter();
// Returns once every line handed to the log's thread so far is in its file.
// Any thread but the log's own.
void Log_AwaitWritten();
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
