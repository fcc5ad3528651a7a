// The log's queue and its thread: a ring of entries under a short spin
// lock (producers only copy while they hold it), one writer at a time (the
// log's thread, or a thread that flushes or finds the ring full).
#include "platform/logqueue.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <new>
#include <thread>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/thread.h"

namespace plat {

namespace {

constexpr std::uint32_t kRecord = 1;
constexpr std::uint32_t kRingEnd = 2;  // the rest of the ring is unused: the next entry is at its start

constexpr int kAwake = 0;
constexpr int kAsleep = 1;   // until a line wakes it
constexpr int kLinger = 2;   // a millisecond, or until the queue is a quarter full
// What a lingering writer is woken for.
constexpr std::size_t kKickBytes = kLogQueueBytes / 4;
// Looks of an empty queue, a millisecond apart, before the log's thread
// sleeps until a line wakes it.
constexpr int kLingerLooks = 50;
// Lines made before they are written, at most (one write each).
constexpr std::size_t kWriteChunk = 64 << 10;
// The crash handler's room: an entry's line fits (bounds are below kMostLogEntry + 4 KiB).
constexpr std::size_t kCrashRoom = 256 << 10;

struct alignas(64) Cell {
  unsigned char bytes[64];
};

class Queue {
 public:
  // --- producers
  LogRecord* Begin(std::size_t bytes) {
    if (bytes > kMostLogEntry) return nullptr;
    if (!EnsureThread()) return nullptr;
    for (;;) {
      Lock();
      const std::uint64_t head = m_head.load(std::memory_order_relaxed);
      const std::uint64_t tail = m_tail.load(std::memory_order_acquire);
      const std::size_t at = head % kLogQueueBytes;
      const std::size_t skip = at + bytes > kLogQueueBytes ? kLogQueueBytes - at : 0;
      if (kLogQueueBytes - (head - tail) >= skip + bytes) {
        if (skip > 0) {
          LogRecord* end = RecordAt(at);
          end->bytes = static_cast<std::uint32_t>(skip);
          end->kind = kRingEnd;
        }
        m_begun = head + skip;
        // A fresh header: the producer sets only what its entry uses.
        LogRecord* r = new (static_cast<void*>(RecordAt(m_begun % kLogQueueBytes))) LogRecord{};
        r->bytes = static_cast<std::uint32_t>(bytes);
        r->kind = kRecord;
        return r;
      }
      Unlock();
      WaitForRoom();
    }
  }

  // The queue is full: the writer is woken and this thread waits until it
  // has written some (a millisecond at most between looks); without a
  // writer thread it writes the queue itself.
  void WaitForRoom() {
    if (!m_running) {
      Flush();
      return;
    }
    const int seen = m_written.load(std::memory_order_acquire);
    m_roomWaiters.fetch_add(1, std::memory_order_seq_cst);
    if (m_state.exchange(kAwake) != kAwake) WakeSleepers(m_state);
    if (m_written.load(std::memory_order_seq_cst) == seen) {
      const timespec limit{0, 1000000};
      ::syscall(SYS_futex, &m_written, FUTEX_WAIT_PRIVATE, seen, &limit, nullptr, 0);
    }
    m_roomWaiters.fetch_sub(1, std::memory_order_relaxed);
  }

  void Publish() {
    const LogRecord* r = RecordAt(m_begun % kLogQueueBytes);
    // Seen by the writer with everything copied; the store and the look at
    // the writer's state below are one total order with its side.
    const std::uint64_t head = m_begun + r->bytes;
    m_head.store(head, std::memory_order_seq_cst);
    Unlock();
    const int state = m_state.load(std::memory_order_seq_cst);
    if (state == kAwake) return;
    const bool kick = state == kLinger;
    if (kick && head - m_tail.load(std::memory_order_relaxed) < kKickBytes) return;
    if (m_state.exchange(kAwake) == kAwake) return;
    WakeSleepers(m_state);
  }

  // --- writers
  bool Waiting() const {
    return m_head.load(std::memory_order_acquire) != m_tail.load(std::memory_order_acquire);
  }

  void Flush() {
    std::lock_guard writer(m_writeLock);
    Write(m_out);
  }

  void WriteAtCrash() {
    // Another thread may be writing (or hold the lock): what it has not
    // written yet is written here, maybe a second time, rather than lost.
    std::string& out = m_crashOut;
    if (out.capacity() < kCrashRoom) return;  // never started
    std::uint64_t at = m_tail.load(std::memory_order_acquire);
    const std::uint64_t head = m_head.load(std::memory_order_acquire);
    std::string_view path;
    out.clear();
    const auto put = [&] {
      if (out.empty()) return;
      char name[4096];
      if (path.size() >= sizeof name) return;
      std::memcpy(name, path.data(), path.size());
      name[path.size()] = '\0';
      const int fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        for (std::size_t done = 0; done < out.size();) {
          const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
          if (n <= 0 && errno != EINTR) break;
          if (n > 0) done += static_cast<std::size_t>(n);
        }
        ::close(fd);
      }
      out.clear();
    };
    while (at < head) {
      const LogRecord* r = RecordAt(at % kLogQueueBytes);
      if (r->bytes == 0 || r->bytes > kLogQueueBytes) break;  // not an entry: stop rather than read on
      at += r->bytes;
      if (r->kind != kRecord) continue;
      if (r->Path() != path || out.size() + r->bound > out.capacity()) {
        put();
        path = r->Path();
      }
      if (r->bound > out.capacity()) continue;
      Make(out, *r);
    }
    put();
  }

  // --- the thread, exit and fork
  void Shutdown() {
    {
      std::lock_guard guard(m_startLock);
      if (m_running && m_pid == ::getpid()) {
        m_stopping.store(true, std::memory_order_seq_cst);
        m_state.store(kAwake, std::memory_order_seq_cst);
        WakeSleepers(m_state);
        ::pthread_join(m_thread, nullptr);
      }
      m_running = false;
      m_closed = true;
      m_open.store(false);
    }
    Flush();
  }

  static Queue& Instance() {
    // Never destroyed: lines logged by destructors at exit still find it.
    alignas(Queue) static unsigned char room[sizeof(Queue)];
    static Queue* const queue = ::new (room) Queue;
    return *queue;
  }

 private:
  Queue() = default;

  LogRecord* RecordAt(std::size_t offset) const {
    return reinterpret_cast<LogRecord*>(m_ring[0].bytes + offset);
  }

  void Lock() {
    for (int looks = 0; m_lock.exchange(true, std::memory_order_acquire); ++looks) {
      if (looks < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      } else {
        std::this_thread::yield();
      }
    }
  }
  void Unlock() { m_lock.store(false, std::memory_order_release); }

  static void Make(std::string& out, const LogRecord& r) {
    if (r.make != nullptr) {
      r.make(out, r);
    } else {
      out.append(r.Rest());
    }
  }

  // Writes [tail, head) to the files; the caller holds m_writeLock.
  void Write(std::string& out) {
    std::uint64_t at = m_tail.load(std::memory_order_relaxed);
    const std::uint64_t head = m_head.load(std::memory_order_acquire);
    if (at == head) return;
    out.clear();
    std::uint64_t madeTo = at;  // the entries before it are in `out` or in their files
    const auto put = [&] {
      if (!out.empty()) AppendToLogFileNow(m_outPath, out);
      out.clear();
      m_tail.store(madeTo, std::memory_order_release);
      m_written.fetch_add(1, std::memory_order_seq_cst);
      if (m_roomWaiters.load(std::memory_order_seq_cst) > 0) WakeSleepers(m_written);
    };
    while (at < head) {
      const LogRecord* r = RecordAt(at % kLogQueueBytes);
      const std::uint64_t next = at + r->bytes;
      if (r->kind == kRecord) {
        const std::string_view path = r->Path();
        if (path != m_outPath || out.size() >= kWriteChunk) {
          put();
          if (path != m_outPath) m_outPath.assign(path);
        }
        Make(out, *r);
      }
      at = next;
      madeTo = next;
    }
    put();
  }

  // Whether the queue takes entries: its thread runs in this process (made
  // here at the first entry), or it could not be made and a flush, a full
  // queue or the exit writes them. False once the exit has written the
  // queue out: later lines are written at once.
  bool EnsureThread() {
    if (m_open.load(std::memory_order_acquire)) return true;
    return StartThread();
  }

  [[gnu::noinline]] bool StartThread() {
    std::lock_guard guard(m_startLock);
    if (m_closed) return false;
    const pid_t pid = ::getpid();
    if (m_open.load(std::memory_order_relaxed)) return true;
    if (!m_registered) {
      m_registered = true;
      // Made once, never zeroed: every entry is written before it is read.
      m_ring = std::make_unique_for_overwrite<Cell[]>(kLogQueueBytes / sizeof(Cell));
      m_crashOut.reserve(kCrashRoom);
      SetQueuedLinesFlush(&FlushLogQueue);
      std::atexit([] { Instance().Shutdown(); });
      ::pthread_atfork([] { Instance().BeforeFork(); }, [] { Instance().AfterFork(false); },
                       [] { Instance().AfterFork(true); });
    }
    m_stopping.store(false);
    m_state.store(kAwake);
    m_pid = pid;
    // Without a thread lines wait until a flush, a full queue or the exit.
    m_running = ::pthread_create(&m_thread, nullptr, &Queue::Run, this) == 0;
    m_open.store(true, std::memory_order_release);
    return true;
  }

  static void* Run(void* self) {
    static_cast<Queue*>(self)->Loop();
    return nullptr;
  }

  void Loop() {
    ::pthread_setname_np(::pthread_self(), "log");
    int quiet = 0;
    for (;;) {
      if (Waiting()) {
        Flush();
        quiet = 0;
      }
      if (m_stopping.load(std::memory_order_acquire)) return;
      const bool linger = ++quiet <= kLingerLooks;
      const int state = linger ? kLinger : kAsleep;
      m_state.store(state, std::memory_order_seq_cst);
      const bool empty = m_head.load(std::memory_order_seq_cst) == m_tail.load(std::memory_order_relaxed);
      if (!m_stopping.load(std::memory_order_seq_cst) && (empty || linger)) {
        if (linger) {
          WaitFor(state, 1000000);
        } else {
          SleepWhileEqual(m_state, state);
        }
      }
      m_state.store(kAwake, std::memory_order_seq_cst);
      if (!linger) quiet = 0;
    }
  }

  // Sleeps while the state is `state`, at most `nanoseconds`.
  void WaitFor(int state, long nanoseconds) {
    const timespec limit{0, nanoseconds};
    ::syscall(SYS_futex, &m_state, FUTEX_WAIT_PRIVATE, state, &limit, nullptr, 0);
  }

  void BeforeFork() {
    m_startLock.lock();
    m_writeLock.lock();
    Lock();
  }
  void AfterFork(bool child) {
    if (child) {
      // What waits is the parent's to write; the child starts its own thread.
      m_tail.store(m_head.load());
      m_running = false;
      m_pid = 0;
      m_open.store(false);
    }
    Unlock();
    m_writeLock.unlock();
    m_startLock.unlock();
  }

  std::unique_ptr<Cell[]> m_ring;
  std::atomic<bool> m_lock{false};
  std::atomic<std::uint64_t> m_head{0};  // bytes ever queued
  std::atomic<std::uint64_t> m_tail{0};  // bytes ever written
  std::uint64_t m_begun = 0;             // where the entry being filled starts (under m_lock)
  std::atomic<int> m_state{kAwake};
  std::atomic<int> m_written{0};      // counts the writer's writes (threads waiting for room sleep on it)
  std::atomic<int> m_roomWaiters{0};  // threads waiting for room

  std::mutex m_writeLock;
  std::string m_out;
  std::string m_outPath;
  std::string m_crashOut;

  std::mutex m_startLock;
  bool m_registered = false;
  std::atomic<bool> m_running{false};
  bool m_closed = false;
  pid_t m_pid = 0;  // the process the queue takes entries in (0: none yet)
  std::atomic<bool> m_open{false};  // entries are taken (EnsureThread)
  std::atomic<bool> m_stopping{false};
  pthread_t m_thread{};
};

}  // namespace

LogRecord* BeginLogEntry(std::size_t bytes) { return Queue::Instance().Begin(bytes); }

void QueueLogEntry() { Queue::Instance().Publish(); }

bool QueueLogText(std::string_view path, std::string_view text, bool pathLives) {
  if (text.empty()) return true;
  if (!pathLives && path.size() > 0xffff) return false;
  const std::size_t copied = pathLives ? 0 : path.size();
  LogRecord* r = BeginLogEntry(LogEntryBytes(0, copied + text.size()));
  if (r == nullptr) return false;
  r->make = nullptr;
  r->file = pathLives ? path.data() : nullptr;
  r->fileSize = static_cast<std::uint32_t>(path.size());
  r->bound = static_cast<std::uint32_t>(text.size());
  r->textSize = static_cast<std::uint32_t>(copied + text.size());
  r->pathSize = static_cast<std::uint16_t>(copied);
  r->headSize = 0;
  r->valueCount = 0;
  char* t = r->Texts();
  std::memcpy(t, path.data(), copied);
  std::memcpy(t + copied, text.data(), text.size());
  QueueLogEntry();
  return true;
}

const char* InternLogPath(std::string_view path) {
  // Kept for good: records queued at any time may name them.
  using Paths = std::set<std::string, std::less<>>;
  static std::mutex lock;
  alignas(Paths) static unsigned char room[sizeof(Paths)];
  static Paths* const kept = ::new (room) Paths;  // never destroyed
  std::lock_guard guard(lock);
  if (const auto it = kept->find(path); it != kept->end()) return it->c_str();
  if (kept->size() >= 4096) return nullptr;
  return kept->emplace(path).first->c_str();
}

void FlushLogQueue() {
  Queue& q = Queue::Instance();
  if (q.Waiting()) q.Flush();
}

bool LogQueueWaiting() { return Queue::Instance().Waiting(); }

namespace log_queue_detail {
void WriteAtCrash() { Queue::Instance().WriteAtCrash(); }
}  // namespace log_queue_detail

}  // namespace plat
