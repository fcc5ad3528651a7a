// Log writer: one process-wide lock; each line reaches its file with one
// write before the call returns (nothing is lost when the program dies),
// through a handle kept open between lines (plat::AppendToFile). Inside a
// LogBatch a thread's lines wait in its buffer for one write together.
#include "foundation/log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "formula/order_line.h"
#include "platform/fileio.h"
#include "platform/format.h"
#include "platform/installdir.h"
#include "platform/logqueue.h"
#include "platform/timezone.h"

namespace fs = std::filesystem;

namespace {

std::mutex& LogLock() {
  static std::mutex m;
  return m;
}

std::mutex g_pathLock;
std::string g_defaultLog;
std::atomic<unsigned> g_defaultLogChanges{0};  // counts File_SetLogFilePath calls
// Lines of the default log while it has no path go to standard error
// (Log_SetUnsetDefaultToStderr); otherwise they go nowhere.
std::atomic<bool> g_unsetDefaultToStderr{false};

// A line of the default log while it has no path: true when it went to
// standard error.
bool UnsetDefaultLine(std::string_view line) {
  if (!g_unsetDefaultToStderr.load(std::memory_order_relaxed) || line.empty()) return false;
  std::lock_guard lock(LogLock());
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return true;
}

std::mutex g_traceLock;
std::function<void(std::string_view)> g_traceSink;

constexpr long long kDefaultLogLimit = 5242880;  // 5 MiB
constexpr const char* kDefaultLogPath = "system/error/formula.txt";

// "<tid> <time> <", the start of the calling thread's lines in `second`:
// at most 11 digits, a space, a time of at most 26 bytes (a year of 11) and
// " <". Plain data, so a thread reads it without a guard.
struct LineStartText {
  TimeValue second = -1;
  unsigned zone = 0;  // plat::TimeZoneChanges() when it was made
  size_t size = 0;
  char text[48]{};
};
constinit thread_local LineStartText t_lineStart;

// Makes the calling thread's line start for the second `now` in the zone
// of the `zone`th change.
[[gnu::noinline]] std::string_view MakeLineStart(TimeValue now, unsigned zone) {
  char id[16];
  const char* const idEnd = std::to_chars(id, id + sizeof id, Log_ThreadId()).ptr;
  std::string text(id, static_cast<size_t>(idEnd - id));
  text += ' ';
  text += Time_TimeToString(now, 6);
  text += " <";
  LineStartText& t = t_lineStart;
  t.size = std::min(text.size(), sizeof t.text);
  std::memcpy(t.text, text.data(), t.size);
  t.second = now;
  t.zone = zone;
  return {t.text, t.size};
}

// The start of the calling thread's lines in the current second, made again
// once the second has moved on or the process's time zone was set since.
std::string_view LineStart() {
  const TimeValue now = Time_GetNow();
  const unsigned zone = plat::TimeZoneChanges();
  const LineStartText& t = t_lineStart;
  if (now != t.second || zone != t.zone) return MakeLineStart(now, zone);
  return {t.text, t.size};
}

// "<tid> <time> <origin>:", the start of every line.
void AppendPrefix(std::string& out, const char* origin) {
  out += LineStart();
  if (origin != nullptr) out += origin;
  out += ">:";
}

std::string TextLine(const char* origin, std::string_view message) {
  std::string line;
  line.reserve(message.size() + 64);
  AppendPrefix(line, origin);
  line += message;
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

// A line (its start, the formatted message, a line end when it has none)
// appended to `out`.
void AppendVLine(std::string& out, const char* origin, const char* format, va_list args) {
  AppendPrefix(out, origin);
  plat::VFormatAppend(out, format, args);
  if (out.back() != '\n') out += '\n';
}

std::string VLine(const char* origin, const char* format, va_list args) {
  std::string line;
  AppendVLine(line, origin, format, args);
  return line;
}

}  // namespace

void Log_Flush() { plat::FlushLogQueue(); }

int Log_ThreadId() {
  thread_local const int id = static_cast<int>(::syscall(SYS_gettid));
  return id;
}

std::string File_GetModuleDir() { return plat::ProgramDir(); }

namespace {

// "\r\n" as "\n" in `text` from `from` on, in place.
void ConvertLineEndsFrom(std::string& text, size_t from) {
  // Most lines hold no '\r': one scan for it says so.
  if (from >= text.size()) return;
  const void* cr = std::memchr(text.data() + from, '\r', text.size() - from);
  if (cr == nullptr) return;
  size_t at = text.find("\r\n", static_cast<size_t>(static_cast<const char*>(cr) - text.data()));
  if (at == std::string::npos) return;
  size_t to = at;
  for (; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    text[to++] = text[at];
  }
  text.resize(to);
}

// Text-mode writing: a "\r\n" line end is written as the platform's "\n".
void AppendConverted(std::string& out, std::string_view t) {
  const size_t start = out.size();
  out.append(t);
  ConvertLineEndsFrom(out, start);
}

// The file a path relative to the installation names.
std::string InstallFile(std::string_view relative) { return File_GetModuleDir() + "/" + Path_ToNative(relative); }

// InstallFile of the calling thread's last relative path, made again only
// when the path or the installation folder changes: the order road asks it
// for the same log file twice an order. Any thread (its own copy).
const std::string& ThreadInstallFile(std::string_view relative) {
  thread_local unsigned seen = 0;
  thread_local bool made = false;
  thread_local std::string from;
  thread_local std::string full;
  const unsigned changes = plat::ProgramDirChanges();
  if (!made || changes != seen || relative != from) {
    full = InstallFile(relative);
    from = relative;
    seen = changes;
    made = true;
  }
  return full;
}

// Appends text (line ends already converted) to a non-empty relative path;
// the caller holds the log lock.
void AppendLocked(const std::string& path, std::string_view t) { plat::AppendToLogFile(ThreadInstallFile(path), t); }

// The lines a thread gathers while a LogBatch lives: all for one file (a
// line for another file writes the gathered ones first). The depth lives
// apart so that threads that never batch never make the buffer.
struct ThreadBatch {
  std::string path;
  std::string text;
  std::function<void()> barrier;  // passed before the thread's next write
  // `path` is the default log's as File_ThreadLogFilePath read it at this
  // count of changes (~0u: not known to be).
  unsigned defaultChanges = ~0u;
};
thread_local int t_batchDepth = 0;
thread_local bool t_barrier = false;  // the thread's batch record holds a barrier

ThreadBatch& Batch() {
  thread_local ThreadBatch batch;
  return batch;
}

// Gathered text beyond this is written at once.
constexpr size_t kBatchLimit = 64 * 1024;

void PassBarrier(ThreadBatch& b) {
  if (!b.barrier) return;
  const std::function<void()> wait = std::move(b.barrier);
  b.barrier = nullptr;
  t_barrier = false;
  wait();
}

void FlushThreadBatch(ThreadBatch& b) {
  if (b.text.empty()) return;
  PassBarrier(b);
  {
    std::lock_guard lock(LogLock());
    AppendLocked(b.path, b.text);
  }
  b.text.clear();
}

// The batch's gathered lines moved into the log's queue (written now when
// they are too long for an entry), so that a line queued next follows them.
void QueueBatch(ThreadBatch& b) {
  if (b.text.empty()) return;
  if (!plat::QueueLogText(ThreadInstallFile(b.path), b.text)) {
    // Written as they are, without waiting at the thread's barrier: the
    // caller may hold the order road's queue (the barrier waits on it).
    std::lock_guard lock(LogLock());
    AppendLocked(b.path, b.text);
  }
  b.text.clear();
}

// The calling thread's default log as the queue names it: its full path,
// kept for good (plat::InternLogPath, null past its limit: then `full` is
// copied into each record), made again after a change of the default log's
// path or of the installation folder.
struct QueueFile {
  unsigned defaultChanges = ~0u;
  unsigned dirChanges = ~0u;
  bool none = true;  // no default log
  const char* kept = nullptr;
  std::string_view full;
};
thread_local QueueFile t_queueFile;

[[gnu::noinline]] void RefreshQueueFile(QueueFile& f, unsigned defaultChanges, unsigned dirChanges) {
  const std::string& relative = File_ThreadLogFilePath();
  f.none = relative.empty();
  f.kept = nullptr;
  f.full = {};
  if (!f.none) {
    const std::string& full = ThreadInstallFile(relative);
    f.kept = plat::InternLogPath(full);
    f.full = f.kept != nullptr ? std::string_view(f.kept, full.size()) : std::string_view(full);
  }
  // A change between the reads leaves an older count: looked at again next time.
  f.defaultChanges = defaultChanges;
  f.dirChanges = dirChanges;
}

// `n` bytes copied: a code's or an origin's few in place, more by memcpy.
inline void CopyText(char* to, const char* from, std::size_t n) {
  if (n <= 32) {
    plat::format_detail::CopyShort(to, from, n);
  } else {
    std::memcpy(to, from, n);
  }
}

inline const QueueFile& ThreadQueueFile() {
  QueueFile& f = t_queueFile;
  const unsigned d = g_defaultLogChanges.load(std::memory_order_acquire);
  const unsigned p = plat::ProgramDirChanges();
  if (d != f.defaultChanges || p != f.dirChanges) RefreshQueueFile(f, d, p);
  return f;
}

// The batch's gathered lines go into the queue before a line queued next.
inline void QueueGathered() {
  if (t_batchDepth == 0) return;
  ThreadBatch& b = Batch();
  if (!b.text.empty()) QueueBatch(b);
}


// Adds text for `path` to the calling thread's batch, line ends converted.
// The thread's batch, for `path`: lines it held for another path are
// written first.
ThreadBatch& BatchFor(std::string_view path) {
  ThreadBatch& b = Batch();
  if (b.path != path) {
    FlushThreadBatch(b);
    b.path = path;
    b.defaultChanges = ~0u;
  }
  return b;
}

// DefaultLogBatch after a change of the default log's path.
[[gnu::noinline]] ThreadBatch* DefaultLogBatchAfterChange(ThreadBatch& b, unsigned changes) {
  const std::string& path = File_ThreadLogFilePath();
  if (path.empty()) return nullptr;
  BatchFor(path);
  // A change between the two reads leaves an older count: compared again next time.
  b.defaultChanges = changes;
  return &b;
}

// The thread's batch for the default log (BatchFor of its path), null when
// there is no default log: the path is compared again only after a change.
inline ThreadBatch* DefaultLogBatch() {
  ThreadBatch& b = Batch();
  const unsigned changes = g_defaultLogChanges.load(std::memory_order_acquire);
  if (b.defaultChanges == changes) return &b;
  return DefaultLogBatchAfterChange(b, changes);
}

// After a line was added: a batch past its limit is written.
void EndBatchLine(ThreadBatch& b) {
  if (b.text.size() > kBatchLimit) FlushThreadBatch(b);
}

void AppendToBatch(const char* path, std::string_view text) {
  ThreadBatch& b = BatchFor(path);
  AppendConverted(b.text, text);
  EndBatchLine(b);
}

}  // namespace

void File_WriteLog(const char* path, const char* text) {
  if (!path || !text || *path == '\0') return;
  if (t_batchDepth > 0) {
    AppendToBatch(path, text);
    return;
  }
  if (t_barrier) PassBarrier(Batch());
  std::string_view t(text);
  std::string converted;
  if (t.find("\r\n") != std::string_view::npos) {
    converted.reserve(t.size());
    AppendConverted(converted, t);
    t = converted;
  }
  std::lock_guard lock(LogLock());
  AppendLocked(path, t);
}

// The default log's path as the calling thread last read it, read again
// after every change.
const std::string& File_ThreadLogFilePath() {
  thread_local unsigned seen = ~0u;
  thread_local std::string path;
  const unsigned changes = g_defaultLogChanges.load(std::memory_order_acquire);
  if (changes != seen) {
    path = File_GetLogFilePath();
    seen = changes;
  }
  return path;
}

// A line of the default log made in the thread's batch itself, as VLine
// makes it and AppendToBatch adds it.
void BatchDefaultLine(const char* origin, const char* format, va_list args) {
  ThreadBatch* const batch = DefaultLogBatch();
  if (batch == nullptr) {
    if (g_unsetDefaultToStderr.load(std::memory_order_relaxed)) UnsetDefaultLine(VLine(origin, format, args));
    return;
  }
  ThreadBatch& b = *batch;
  const size_t start = b.text.size();
  AppendVLine(b.text, origin, format, args);
  ConvertLineEndsFrom(b.text, start);
  EndBatchLine(b);
}

LogBatch::LogBatch() { ++t_batchDepth; }

LogBatch::~LogBatch() {
  if (--t_batchDepth == 0) FlushThreadBatch(Batch());
}

bool Log_InBatch() { return t_batchDepth > 0; }

void Log_SetBatchBarrier(std::function<void()> wait) {
  if (t_batchDepth == 0 || !wait) return;
  Batch().barrier = std::move(wait);
  t_barrier = true;
}

void Log_PassBatchBarrier() {
  if (t_barrier) PassBarrier(Batch());
}

void Log_FlushBatch() {
  if (t_batchDepth > 0) FlushThreadBatch(Batch());
}

namespace {

// The calling thread's default log when `path` (absolute) names it, what its
// batch gathered queued first; null otherwise.
const QueueFile* ModuleTextFile(const char* path) {
  if (path == nullptr) return nullptr;
  const QueueFile& file = ThreadQueueFile();
  if (file.none) return nullptr;
  // The same file: the same bytes up to the end of both names.
  if (std::strncmp(path, file.full.data(), file.full.size()) != 0 || path[file.full.size()] != '\0') return nullptr;
  QueueGathered();
  return &file;
}

// Makes a queued module order line (a plat::LogRecord::Maker): the format
// made with the record's values, as it stands (no line start, its line end
// kept).
void MakeModuleOrderLine(std::string& out, const plat::LogRecord& record) {
  plat::FormatArg values[8];
  record.Unpack(values);
  values[0].text = record.Texts() + values[0].natural;
  plat::AppendCompiledValues<kFormulaOrderLine>(out, nullptr, 0, false, values);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool Log_AppendModuleText(const char* path, const char* text,
                                                                          size_t size) {
  if (text == nullptr) return false;
  const QueueFile* file = ModuleTextFile(path);
  return file != nullptr && plat::QueueLogText(file->full, std::string_view(text, size), file->kept != nullptr);
}

extern "C" __attribute__((visibility("default"))) bool Log_AppendModuleOrderLine(const char* path, const char* word,
                                                                               int count, double fill, double asked,
                                                                               int direction, int buyNum,
                                                                               double addPrice) {
  if (word == nullptr) return false;
  const QueueFile* file = ModuleTextFile(path);
  // A path that does not live for good goes the module's own way (made there, queued as text).
  if (file == nullptr || file->kept == nullptr) return false;
  const plat::CompiledArgs<kFormulaOrderLine, const char*, int, double, double, int, int, double> packed(
      word, count, fill, asked, direction, buyNum, addPrice);
  constexpr std::size_t kCount = 7;
  const std::size_t wordBytes = packed.values[0].size;
  plat::LogRecord* r = plat::BeginLogEntry(plat::LogEntryBytes(kCount, wordBytes));
  if (r == nullptr) return false;
  r->make = &MakeModuleOrderLine;
  r->file = file->kept;
  r->fileSize = static_cast<std::uint32_t>(file->full.size());
  r->valueCount = static_cast<std::uint8_t>(kCount);
  r->textSize = static_cast<std::uint32_t>(wordBytes);
  r->bound = log_detail::FixedLineBound<kFormulaOrderLine>() + static_cast<std::uint32_t>(wordBytes);
  plat::FormatArg* v = r->Values();
  for (std::size_t i = 0; i < kCount; ++i) v[i] = packed.values[i];
  CopyText(r->Texts(), word, wordBytes);
  v[0].natural = 0;
  plat::QueueLogEntry();
  return true;
}

LogLines Log_TakeBatch() {
  LogLines out;
  if (t_batchDepth == 0) return out;
  ThreadBatch& b = Batch();
  if (b.text.empty()) return out;
  out.path = b.path;
  out.text.swap(b.text);
  // The thread's next lines take as much room: one allocation, where a
  // buffer grown from nothing takes one at every doubling.
  b.text.reserve(out.text.capacity());
  return out;
}

bool Log_TakeBatchInto(LogLines& out) {
  if (t_batchDepth == 0) return false;
  ThreadBatch& b = Batch();
  if (b.text.empty()) return false;
  out.path = b.path;
  out.text.swap(b.text);
  b.text.clear();
  return true;
}

void Log_WriteNow(const std::string& path, std::string_view text) {
  if (path.empty() || text.empty()) return;
  std::lock_guard lock(LogLock());
  AppendLocked(path, text);
}

void File_SetLogFilePath(const std::string& path) {
  std::lock_guard lock(g_pathLock);
  g_defaultLog = Path_ToNative(path);
  g_defaultLogChanges.fetch_add(1, std::memory_order_release);
}

std::string File_GetLogFilePath() {
  std::lock_guard lock(g_pathLock);
  return g_defaultLog;
}

long long File_GetOpenFileSize(std::FILE* file) {
  if (!file) return -1;
  // Only regular files have a size to read (a folder opens, but reports nonsense).
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long pos = std::ftell(file);
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  std::fseek(file, pos, SEEK_SET);
  return size;
}

namespace {

// The size of a regular file, -1 for anything else; looked at, never opened
// (an open of a FIFO would wait for its writer).
long long FileSizeLogged(const std::string& path, const char* origin) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || ::access(path.c_str(), R_OK) != 0) {
    Log_Write(File_GetLogFilePath().c_str(), origin, "文件%s出错\n", path.c_str());
    return -1;
  }
  return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

void Truncate(const std::string& file) {
  if (std::FILE* f = std::fopen(file.c_str(), "we")) std::fclose(f);
}

}  // namespace

long long Formula_FileSize(const std::string& path) { return FileSizeLogged(path, "Formula_FileSize"); }
long long File_FileSize(const std::string& path) { return FileSizeLogged(path, "File_FileSize"); }

void File_ResetDebugLog(const char* path) {
  if (!path || !*path) return;
  const std::string rel = Path_ToNative(path);
  const std::string file = File_GetModuleDir() + "/" + rel;
  const std::string backup = file + ".bak";
  std::error_code ec;
  fs::create_directories(fs::path(file).parent_path(), ec);
  const bool exists = fs::exists(file, ec);
  const bool defaultLog = rel == kDefaultLogPath;
  const bool tooLarge = defaultLog && exists && Formula_FileSize(file) > kDefaultLogLimit;
  // The writer lets go of the file before it is moved aside or emptied, and
  // no line comes between.
  std::lock_guard lock(LogLock());
  plat::FlushLogQueue();
  plat::CloseAppendFile(file);
  if (defaultLog) {
    if (!exists) {
      Truncate(file);
    } else if (tooLarge) {
      // The old log becomes the backup as a whole (a rename cannot leave half a copy).
      fs::remove(backup, ec);
      fs::rename(file, backup, ec);
      Truncate(file);
    }
    return;
  }
  if (exists) {
    fs::remove(backup, ec);
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
  }
  Truncate(file);
}

void File_ReadFlagFile(const char* path, std::string& out) {
  out.clear();
  if (!path) return;
  // A flag file holds a word or two: 1 KiB at most.
  if (const auto text = File_ReadWholeFile(InstallFile(path), 1024)) out.assign(text->c_str());  // up to the first NUL
}

bool Sys_DebugTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = plat::VFormat(format, args);
  va_end(args);
  text += "\n";
  std::lock_guard lock(g_traceLock);
  if (g_traceSink) {
    g_traceSink(text);
  } else if (std::getenv("SUITE_DEBUG_TRACE")) {
    std::fputs(text.c_str(), stderr);
  }
  return true;
}

bool Sys_DebugTraceW(const wchar_t*, ...) { return true; }

void Sys_SetDebugTraceSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(g_traceLock);
  g_traceSink = std::move(sink);
}

std::string Log_FormatLine(const char* origin, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = VLine(origin, format, args);
  va_end(args);
  return line;
}

void Log_AppendLine(std::string& out, const char* origin, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendVLine(out, origin, format, args);
  va_end(args);
}

void Log_Write(const char* path, const char* origin, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = VLine(origin, format, args);
  va_end(args);
  File_WriteLog(path, line.c_str());
}

void Log_Default(const char* origin, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (t_batchDepth > 0 && format != nullptr) {
    // The order road's lines: made in the thread's batch.
    BatchDefaultLine(origin, format, args);
    va_end(args);
    return;
  }
  const std::string line = VLine(origin, format, args);
  va_end(args);
  Log_DefaultLine(line);
}

namespace log_detail {

std::string_view LineStart() { return ::LineStart(); }

void ConvertLineEndsFrom(std::string& text, std::size_t from) { ::ConvertLineEndsFrom(text, from); }


bool BeginQueuedLine(QueuedLineHead& head) {
  const QueueFile& f = ThreadQueueFile();
  if (f.none) {
    // No path yet: QueueDefaultLine makes the line for standard error when asked to.
    if (!g_unsetDefaultToStderr.load(std::memory_order_relaxed)) return false;
    head.kept = nullptr;
    return true;
  }
  QueueGathered();
  head.kept = f.kept;
  head.fileSize = static_cast<std::uint32_t>(f.full.size());
  head.start = ::LineStart();
  return true;
}

void QueueDefaultLine(plat::LogRecord::Maker make, std::uint32_t fixedBound, std::uint64_t textArguments,
                      const char* origin, std::size_t originSize, const plat::FormatArg* values, std::size_t count) {
  const QueueFile& f = ThreadQueueFile();
  // Without a path the line is made here for standard error, or dropped.
  const bool toStderr = f.none && g_unsetDefaultToStderr.load(std::memory_order_relaxed);
  if (f.none && !toStderr) return;
  QueueGathered();
  const std::string_view start = ::LineStart();
  std::size_t textBytes = 0;
  for (std::uint64_t m = textArguments; m != 0; m &= m - 1) textBytes += values[__builtin_ctzll(m)].size;
  const std::size_t pathBytes = f.kept != nullptr ? 0 : f.full.size();
  const std::size_t headBytes = start.size() + originSize + 2;
  const std::size_t texts = pathBytes + headBytes + textBytes;
  const std::size_t bytes = plat::LogEntryBytes(count, texts);
  const bool fits = pathBytes <= 0xffff && headBytes <= 0xffff && !toStderr;
  std::vector<plat::FormatArg> room;  // the entry made here when the queue does not take it
  plat::LogRecord* r = fits ? plat::BeginLogEntry(bytes) : nullptr;
  const bool queued = r != nullptr;
  if (!queued) {
    room.resize((bytes + sizeof(plat::FormatArg) - 1) / sizeof(plat::FormatArg));
    r = reinterpret_cast<plat::LogRecord*>(room.data());
    r->bytes = static_cast<std::uint32_t>(bytes);
  }
  r->make = make;
  r->file = f.kept;
  r->fileSize = static_cast<std::uint32_t>(f.full.size());
  r->valueCount = static_cast<std::uint8_t>(count);
  r->pathSize = static_cast<std::uint16_t>(pathBytes);
  r->headSize = static_cast<std::uint16_t>(headBytes);
  r->textSize = static_cast<std::uint32_t>(texts);
  r->bound = fixedBound + static_cast<std::uint32_t>(headBytes + textBytes);
  plat::FormatArg* v = r->Values();
  for (std::size_t i = 0; i < count; ++i) v[i] = values[i];
  char* p = reinterpret_cast<char*>(v + count);
  if (pathBytes > 0) {
    std::memcpy(p, f.full.data(), pathBytes);
    p += pathBytes;
  }
  plat::format_detail::CopyShort(p, start.data(), start.size());
  p += start.size();
  CopyText(p, origin, originSize);
  p += originSize;
  *p++ = '>';
  *p++ = ':';
  std::uint32_t at = static_cast<std::uint32_t>(pathBytes + headBytes);
  for (std::uint64_t m = textArguments; m != 0; m &= m - 1) {
    plat::FormatArg& a = v[__builtin_ctzll(m)];
    CopyText(p, a.text, a.size);
    p += a.size;
    a.natural = at;
    at += static_cast<std::uint32_t>(a.size);
  }
  if (queued) {
    plat::QueueLogEntry();
    return;
  }
  // Too long for the queue (or the queue closed at exit): made and written
  // now, after what waits.
  std::string line;
  make(line, *r);
  if (toStderr) {
    UnsetDefaultLine(line);
    return;
  }
  std::lock_guard lock(LogLock());
  plat::AppendToLogFile(std::string(f.full), line);
}
}  // namespace log_detail

void Log_DefaultText(const char* origin, std::string_view message) {
  Log_DefaultLine(TextLine(origin, message));
}

void Log_DefaultLine(const std::string& line) {
  const std::string path = File_GetLogFilePath();
  if (path.empty()) {
    UnsetDefaultLine(line);
    return;
  }
  File_WriteLog(path.c_str(), line.c_str());
}

void Log_SetUnsetDefaultToStderr(bool on) { g_unsetDefaultToStderr.store(on, std::memory_order_relaxed); }
