// Log writer: one process-wide lock; each line reaches its file with one
// write before the call returns (nothing is lost when the program dies),
// through a handle kept open between lines (plat::AppendToFile). Inside a
// LogBatch a thread's lines wait in its buffer for one write together.
#include "foundation/log.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"
#include "platform/format.h"
#include "platform/installdir.h"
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

// Makes `t` the line start of thread `tid` for the second `now` in the zone
// of the `zone`th change.
[[gnu::noinline]] std::string_view MakeLineStartOf(LineStartText& t, int tid, TimeValue now, unsigned zone) {
  char id[16];
  const char* const idEnd = std::to_chars(id, id + sizeof id, tid).ptr;
  std::string text(id, static_cast<size_t>(idEnd - id));
  text += ' ';
  text += Time_TimeToString(now, 6);
  text += " <";
  t.size = std::min(text.size(), sizeof t.text);
  std::memcpy(t.text, text.data(), t.size);
  t.second = now;
  t.zone = zone;
  return {t.text, t.size};
}

// Makes the calling thread's line start for the second `now`.
std::string_view MakeLineStart(TimeValue now, unsigned zone) {
  return MakeLineStartOf(t_lineStart, Log_ThreadId(), now, zone);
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

// Gathered text beyond this is written at once.
constexpr size_t kBatchLimit = 64 * 1024;

// The lines of one record buffer (whole records, as gathered) appended to `out`.
void MakeRecords(std::string& out, std::string_view records) {
  const char* p = records.data();
  const char* const end = p + records.size();
  while (p < end) {
    log_detail::RecordHead h;
    std::memcpy(&h, p, sizeof h);
    h.make(out, p);
    p += h.size;
  }
}

// The log's own thread: lines handed to it (records or text, each job with
// the full path of its file) are made and written in the order they came,
// one write for the jobs of one file that wait together. The object is
// never destroyed (threads may still log while the program's statics go);
// at exit the thread writes what it has and ends, and later hand-offs are
// written by their own threads.
class LogWriter {
 public:
  static LogWriter& Get() {
    static LogWriter* const writer = new LogWriter;
    return *writer;
  }

  // Hands `data` (copied, then emptied; its room stays) for the file `full`
  // to the thread; `wake` wakes it at once, else it is woken once 64 KiB
  // wait or by a Wake call.
  void Hand(const std::string& full, std::string& data, bool records, bool wake) {
    if (m_forked.load(std::memory_order_relaxed)) return WriteAtOnce(full, data, records);
    std::unique_lock lock(m_lock);
    if (m_closed) {
      lock.unlock();
      WriteAtOnce(full, data, records);
      return;
    }
    if (!m_thread.joinable()) Start();
    // Lines for the file the last job is for join it up to 64 KiB: its room
    // is kept from round to round, and none is copied again as it grows.
    if (m_count == 0 || m_jobs[m_count - 1].path != full || m_jobs[m_count - 1].records != records ||
        m_jobs[m_count - 1].data.size() + data.size() > kBatchLimit) {
      if (m_count == m_jobs.size()) m_jobs.emplace_back();
      Job& job = m_jobs[m_count++];
      job.path.assign(full);
      job.records = records;
      if (job.data.capacity() < kBatchLimit) job.data.reserve(kBatchLimit + kBatchLimit / 4);
    }
    m_jobs[m_count - 1].data.append(data);
    m_bytes += data.size();
    data.clear();
    m_queued.store(m_queued.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (!wake && m_bytes <= kBatchLimit) return;
    m_asked = true;
    const bool sleeping = m_sleeping;
    lock.unlock();
    if (sleeping) m_wake.notify_one();
  }

  void Wake() {
    bool sleeping;
    {
      std::lock_guard lock(m_lock);
      if (m_count == 0) return;
      m_asked = true;
      sleeping = m_sleeping;
    }
    if (sleeping) m_wake.notify_one();
  }

  // Whether jobs handed so far are not all written yet.
  bool Behind() const {
    if (m_forked.load(std::memory_order_relaxed)) return false;
    return m_written.load(std::memory_order_acquire) != m_queued.load(std::memory_order_acquire);
  }

  void AwaitWritten() {
    if (std::this_thread::get_id() == m_id.load(std::memory_order_relaxed)) return;  // its own lines: written next
    if (m_forked.load(std::memory_order_relaxed)) return;
    std::unique_lock lock(m_lock);
    const std::uint64_t target = m_queued.load(std::memory_order_relaxed);
    if (m_written.load(std::memory_order_relaxed) >= target) return;
    if (m_count > 0) m_asked = true;
    if (m_sleeping) m_wake.notify_one();
    ++m_awaiting;
    m_done.wait(lock, [&] { return m_written.load(std::memory_order_relaxed) >= target; });
    --m_awaiting;
  }

 private:
  struct Job {
    std::string path;
    std::string data;
    bool records = false;
  };

  LogWriter() {
    std::atexit([] { Get().Close(); });
    // A forked child has no log thread: it writes its lines itself.
    ::pthread_atfork(nullptr, nullptr, [] { Get().m_forked.store(true, std::memory_order_relaxed); });
  }

  void Start() {
    m_thread = std::thread([this] {
      m_id.store(std::this_thread::get_id(), std::memory_order_relaxed);
      Run();
    });
  }

  // Writes what waits, ends the thread; later hand-offs are written at once.
  void Close() {
    if (m_forked.load(std::memory_order_relaxed)) return;
    {
      std::lock_guard lock(m_lock);
      m_closed = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
  }

  void Run() {
    std::vector<Job> writing;
    std::string out;
    std::unique_lock lock(m_lock);
    for (;;) {
      // Lines are written when asked for (a wake, a wait for them, 64 KiB
      // waiting) or at the end.
      while (!(m_asked && m_count > 0) && !m_closed) {
        m_sleeping = true;
        m_wake.wait(lock);
        m_sleeping = false;
      }
      m_asked = false;
      if (m_count == 0) break;  // closed
      writing.swap(m_jobs);
      const size_t count = m_count;
      const std::uint64_t upTo = m_queued.load(std::memory_order_relaxed);
      m_count = 0;
      m_bytes = 0;
      lock.unlock();
      Write(writing, count, out);
      lock.lock();
      m_written.store(upTo, std::memory_order_release);
      if (m_awaiting > 0) m_done.notify_all();
    }
    m_written.store(m_queued.load(std::memory_order_relaxed), std::memory_order_release);
    if (m_awaiting > 0) m_done.notify_all();
  }

  // The lines of the first `count` jobs: one write for each run of one
  // file, or for each 64 KiB of a long one.
  static void Write(std::vector<Job>& jobs, size_t count, std::string& out) {
    out.clear();
    for (size_t i = 0; i < count; ++i) {
      Job& job = jobs[i];
      if (job.records) {
        const char* p = job.data.data();
        const char* const end = p + job.data.size();
        while (p < end) {
          log_detail::RecordHead h;
          std::memcpy(&h, p, sizeof h);
          h.make(out, p);
          p += h.size;
          if (out.size() > kBatchLimit) WriteOut(job.path, out);
        }
      } else {
        out.append(job.data);
      }
      if (i + 1 == count || jobs[i + 1].path != job.path) WriteOut(job.path, out);
      job.data.clear();
      if (job.data.capacity() > 2 * kBatchLimit) std::string().swap(job.data);  // a long line's room
    }
  }

  static void WriteOut(const std::string& full, std::string& out) {
    if (out.empty()) return;
    {
      std::lock_guard lock(LogLock());
      plat::AppendToLogFile(full, out);
    }
    out.clear();
  }

  static void WriteAtOnce(const std::string& full, std::string& data, bool records) {
    std::string made;
    if (records) MakeRecords(made, data);
    const std::string_view text = records ? std::string_view(made) : std::string_view(data);
    if (!text.empty()) {
      std::lock_guard lock(LogLock());
      plat::AppendToLogFile(full, text);
    }
    data.clear();
  }

  std::mutex m_lock;
  std::condition_variable m_wake;  // the thread sleeps on it
  std::condition_variable m_done;  // AwaitWritten waits on it
  std::vector<Job> m_jobs;         // the first m_count wait
  size_t m_count = 0;
  size_t m_bytes = 0;
  std::atomic<std::uint64_t> m_queued{0};   // jobs handed
  std::atomic<std::uint64_t> m_written{0};  // jobs written
  int m_awaiting = 0;
  bool m_asked = false;  // the waiting jobs are to be written
  bool m_sleeping = false;
  bool m_closed = false;
  std::atomic<std::thread::id> m_id{};
  std::atomic<bool> m_forked{false};
  std::thread m_thread;
};

// Before a line is written at once: lines handed to the log's thread
// earlier are written first.
inline void AwaitHandedLines() {
  if (LogWriter::Get().Behind()) LogWriter::Get().AwaitWritten();
}

// Set when the calling thread handed lines without waking the log's thread.
thread_local bool t_handedUnwoken = false;

// Hands `data` for the relative path `path` to the log's thread: the thread
// is woken at once unless the calling thread wakes it when it falls idle.
void HandToWriter(const std::string& path, std::string& data, bool records) {
  const bool defer = log_detail::t_handsRecords;
  LogWriter::Get().Hand(ThreadInstallFile(path), data, records, !defer);
  if (defer) t_handedUnwoken = true;
}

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
  if (log_detail::t_handsRecords) {
    HandToWriter(b.path, b.text, true);
    return;
  }
  AwaitHandedLines();
  {
    std::lock_guard lock(LogLock());
    AppendLocked(b.path, b.text);
  }
  b.text.clear();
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
  if (log_detail::t_handsRecords) {
    log_detail::AppendTextRecord(b.text, text);
  } else {
    AppendConverted(b.text, text);
  }
  EndBatchLine(b);
}

// Appends the made text of a record that makes it as it stands.
void MakeTextRecord(std::string& out, const char* record) {
  log_detail::RecordHead h;
  std::memcpy(&h, record, sizeof h);
  out.append(record + sizeof h, h.size - sizeof h);
}

// A text record's head at the end of `batch`; its size is set by EndTextRecord.
size_t BeginTextRecord(std::string& batch) {
  const size_t at = batch.size();
  const log_detail::RecordHead h{&MakeTextRecord, 0, 0, 0, 0};
  batch.append(reinterpret_cast<const char*>(&h), sizeof h);
  return at;
}

void EndTextRecord(std::string& batch, size_t at) {
  const auto size = static_cast<std::uint32_t>(batch.size() - at);
  std::memcpy(batch.data() + at + offsetof(log_detail::RecordHead, size), &size, sizeof size);
}

}  // namespace

void File_WriteLog(const char* path, const char* text) {
  if (!path || !text || *path == '\0') return;
  if (t_batchDepth > 0) {
    AppendToBatch(path, text);
    return;
  }
  if (t_barrier) PassBarrier(Batch());
  AwaitHandedLines();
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
  if (batch == nullptr) return;
  ThreadBatch& b = *batch;
  const size_t record = log_detail::t_handsRecords ? BeginTextRecord(b.text) : 0;
  const size_t start = b.text.size();
  AppendVLine(b.text, origin, format, args);
  ConvertLineEndsFrom(b.text, start);
  if (log_detail::t_handsRecords) EndTextRecord(b.text, record);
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

extern "C" __attribute__((visibility("default"))) bool Log_AppendModuleText(const char* path, const char* text,
                                                                          size_t size) {
  if (t_batchDepth == 0 || path == nullptr || text == nullptr) return false;
  ThreadBatch& b = Batch();
  // The file the batch gathers for; a batch with nothing gathered yet takes
  // the default log's lines next.
  const bool gathering = !b.text.empty();
  const std::string& relative = gathering ? b.path : File_ThreadLogFilePath();
  if (relative.empty()) return false;
  // The same file: the same bytes up to the end of both names.
  const std::string& full = ThreadInstallFile(relative);
  if (std::strncmp(path, full.c_str(), full.size() + 1) != 0) return false;
  std::string& gathered = (gathering ? b : BatchFor(relative)).text;
  if (log_detail::t_handsRecords) {
    const size_t record = BeginTextRecord(gathered);
    gathered.append(text, size);
    EndTextRecord(gathered, record);
  } else {
    gathered.append(text, size);
  }
  EndBatchLine(b);
  return true;
}

LogLines Log_TakeBatch() {
  LogLines out;
  if (t_batchDepth == 0) return out;
  ThreadBatch& b = Batch();
  if (b.text.empty()) return out;
  out.path = b.path;
  out.text.swap(b.text);
  out.records = log_detail::t_handsRecords;
  // The thread's next lines take as much room: one allocation, where a
  // buffer grown from nothing takes one at every doubling.
  b.text.reserve(out.text.capacity());
  return out;
}

bool Log_TakeBatchInto(LogLines& out) {
  out.records = log_detail::t_handsRecords;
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
  AwaitHandedLines();
  std::lock_guard lock(LogLock());
  AppendLocked(path, text);
}

void Log_WriteNow(LogLines& lines) {
  if (lines.path.empty() || lines.text.empty()) return;
  if (lines.records) {
    HandToWriter(lines.path, lines.text, true);
    return;
  }
  Log_WriteNow(lines.path, lines.text);
}

LogWriterHandOff::LogWriterHandOff() {
  Log_FlushBatch();
  log_detail::t_handsRecords = true;
}

LogWriterHandOff::~LogWriterHandOff() {
  Log_FlushBatch();
  log_detail::t_handsRecords = false;
  Log_WakeWriter();
  Log_AwaitWritten();
}

void Log_WakeWriter() {
  if (!t_handedUnwoken) return;
  t_handedUnwoken = false;
  LogWriter::Get().Wake();
}

void Log_AwaitWritten() { LogWriter::Get().AwaitWritten(); }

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
  // Lines handed to the log's thread belong to the file as it was.
  AwaitHandedLines();
  // The writer lets go of the file before it is moved aside or emptied, and
  // no line comes between.
  std::lock_guard lock(LogLock());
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
  File_WriteLog(File_GetLogFilePath().c_str(), line.c_str());
}

namespace log_detail {

constinit thread_local bool t_handsRecords = false;

std::string* RecordBatch() {
  if (t_batchDepth == 0) return nullptr;
  ThreadBatch* const b = DefaultLogBatch();
  return b != nullptr ? &b->text : nullptr;
}

std::int64_t RecordSecond() { return Time_GetNow(); }

std::string_view LineStartOf(std::int32_t tid, std::int64_t second) {
  // The log's thread makes the lines of a few threads a second: one kept.
  thread_local LineStartText kept;
  thread_local std::int32_t keptTid = 0;
  const unsigned zone = plat::TimeZoneChanges();
  if (kept.second == second && keptTid == tid && kept.zone == zone) return {kept.text, kept.size};
  keptTid = tid;
  return MakeLineStartOf(kept, tid, second, zone);
}

void ConvertLineEnds(std::string& text, std::size_t from) { ConvertLineEndsFrom(text, from); }

void AppendTextRecord(std::string& batch, std::string_view line) {
  const size_t record = BeginTextRecord(batch);
  AppendConverted(batch, line);
  EndTextRecord(batch, record);
}

LineRoom BeginDefaultLine(std::string& spare) {
  LineRoom room;
  if (t_batchDepth > 0) {
    // Made in the thread's batch, as BatchDefaultLine makes a line.
    ThreadBatch* const b = DefaultLogBatch();
    if (b == nullptr) return room;
    room.text = &b->text;
    room.inBatch = true;
  } else {
    room.text = &spare;
  }
  room.start = room.text->size();
  room.lineStart = ::LineStart();
  return room;
}

void EndDefaultLine(const LineRoom& room, bool mayHoldCarriageReturn) {
  std::string& text = *room.text;
  if (room.inBatch) {
    if (mayHoldCarriageReturn) ConvertLineEndsFrom(text, room.start);
    if (text.size() > kBatchLimit) FlushThreadBatch(Batch());
    return;
  }
  File_WriteLog(File_GetLogFilePath().c_str(), text.c_str());
}

std::string_view LineStart() { return ::LineStart(); }

}  // namespace log_detail

void Log_DefaultText(const char* origin, std::string_view message) {
  const std::string line = TextLine(origin, message);
  File_WriteLog(File_GetLogFilePath().c_str(), line.c_str());
}
