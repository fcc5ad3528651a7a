#include "platform/fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {
namespace {
std::atomic<long long> g_failAfter{-1};
std::atomic<long long> g_injectedFailures{0};
}  // namespace

void InjectWriteFailureAfter(long long bytes) { g_failAfter = bytes; }

long long InjectedWriteFailures() { return g_injectedFailures.load(); }

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::uint64_t NameHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string ErrorText(int error) { return std::system_category().message(error); }

// ---- Data files ----

FileDescriptor::~FileDescriptor() {
  if (m_fd >= 0) ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.release();
  }
  return *this;
}

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a plain file";
}

// "4 GiB", "16 MiB", else the bytes.
std::string SizeText(std::uint64_t bytes) {
  if (bytes > 0 && bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes > 0 && bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The refusal of a file of this status, else nothing.
std::optional<std::string> Refusal(const std::string& path, const struct stat& st, std::uint64_t maxBytes) {
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file (" + KindOf(st.st_mode) + ")";
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes)
    return path + ": " + std::to_string(size) + " bytes, more than the " + SizeText(maxBytes) +
           " a data file may hold";
  return std::nullopt;
}

std::string CannotRead(const std::string& path, int error) { return path + ": cannot read: " + ErrorText(error); }

// Reads up to `limit` bytes of `fd` into `out`; false (errno set) on a read error.
bool ReadUpTo(int fd, std::uint64_t limit, std::string& out) {
  char buf[65536];
  while (out.size() < limit) {
    const auto want = static_cast<size_t>(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// The errno of a refusal of this status (0 for none): EISDIR, EINVAL, EFBIG.
int RefusalError(const struct stat& st, std::uint64_t maxBytes) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  return static_cast<std::uint64_t>(st.st_size) > maxBytes ? EFBIG : 0;
}

// Opens a regular file of at most `maxBytes` bytes for reading (see
// OpenDataFile); an empty descriptor and `error` (errno, or RefusalError's)
// when not, `st` the status it was refused on.
FileDescriptor OpenRegular(const std::string& path, std::uint64_t maxBytes, struct stat& st, int& error) {
  error = 0;
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    return {};
  }
  if ((error = RefusalError(st, maxBytes)) != 0) return {};
  // Not blocking, in case the path was made a FIFO since: the open returns at once.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    error = errno;
    return {};
  }
  if (::fstat(fd.get(), &st) != 0) {
    error = errno;
    return {};
  }
  if ((error = RefusalError(st, maxBytes)) != 0) return {};
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The whole of an open file, at most `maxBytes` bytes; `error` EFBIG when it
// holds more (it grew while read), else the read's errno.
std::optional<std::string> ReadOpen(const FileDescriptor& fd, const struct stat& st, std::uint64_t maxBytes,
                                    int& error) {
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  // One byte past the bound tells a file that grew while it was read.
  const std::uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
  if (!ReadUpTo(fd.get(), limit, out)) {
    error = errno;
    return std::nullopt;
  }
  if (out.size() > maxBytes) {
    error = EFBIG;
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
  struct stat st {};
  int error = 0;
  FileDescriptor fd = OpenRegular(path, maxBytes, st, error);
  std::optional<std::string> out;
  if (fd) out = ReadOpen(fd, st, maxBytes, error);
  if (!out) errno = error;
  return out;
}

std::optional<std::string> RefusedDataFile(const std::string& path, std::uint64_t maxBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // the open says why
  return Refusal(path, st, maxBytes);
}

FileDescriptor OpenDataFile(const std::string& path, std::uint64_t maxBytes, std::string& why) {
  struct stat st {};
  int error = 0;
  FileDescriptor fd = OpenRegular(path, maxBytes, st, error);
  if (!fd) {
    const auto refused = error == EISDIR || error == EINVAL || error == EFBIG ? Refusal(path, st, maxBytes) : std::nullopt;
    why = refused ? *refused : CannotRead(path, error);
  }
  return fd;
}

std::optional<std::string> ReadDataFile(const std::string& path, std::uint64_t maxBytes, std::string& why) {
  struct stat st {};
  int error = 0;
  FileDescriptor fd = OpenDataFile(path, maxBytes, why);
  if (!fd) return std::nullopt;
  if (::fstat(fd.get(), &st) != 0) st = {};
  auto out = ReadOpen(fd, st, maxBytes, error);
  if (!out)
    why = error == EFBIG ? path + ": grew past the " + SizeText(maxBytes) + " a data file may hold while it was read"
                         : CannotRead(path, error);
  return out;
}

std::optional<std::string> ReadDataFileHead(const std::string& path, std::uint64_t maxBytes, bool& cut,
                                            std::string& why) {
  cut = false;
  FileDescriptor fd = OpenDataFile(path, UINT64_MAX, why);
  if (!fd) return std::nullopt;
  std::string out;
  const std::uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
  if (!ReadUpTo(fd.get(), limit, out)) {
    why = CannotRead(path, errno);
    return std::nullopt;
  }
  if (out.size() > maxBytes) {
    cut = true;
    out.resize(static_cast<size_t>(maxBytes));
  }
  return out;
}

namespace {

using AppendClock = std::chrono::steady_clock;

constexpr size_t kMaxAppendFiles = 16;
constexpr size_t kMaxAppendPath = 1024;  // longer paths are opened for each line
constexpr auto kAppendRecheck = std::chrono::seconds(1);

// One kept handle of AppendToFile and the file it was opened on.
struct AppendFile {
  int fd = -1;  // -1: a free slot
  dev_t dev = 0;
  ino_t ino = 0;
  AppendClock::time_point checked{};
  std::uint64_t used = 0;
  char path[kMaxAppendPath] = {};
};

// The kept handles, in static storage with no destructor: writers may log
// while the program's statics go away, and a formula module that carries
// this code leaves nothing behind on the heap when it is unloaded.
struct AppendFiles {
  std::mutex lock;
  AppendFile files[kMaxAppendFiles];
  std::uint64_t uses = 0;
};
static_assert(std::is_trivially_destructible_v<AppendFiles>);
constinit AppendFiles g_appends;

void Forget(AppendFile& file) {
  ::close(file.fd);
  file.fd = -1;
  file.path[0] = '\0';
}

// At exit, and when a module carrying this code is unloaded, the handles are
// closed; a line written after that opens its file again.
struct AppendCloser {
  ~AppendCloser() {
    std::lock_guard guard(g_appends.lock);
    for (AppendFile& file : g_appends.files)
      if (file.fd >= 0) Forget(file);
  }
} g_appendCloser;

AppendFile* FindAppend(const std::string& path) {
  // The same name: the same bytes up to the end of both.
  for (AppendFile& file : g_appends.files)
    if (file.fd >= 0 && std::strncmp(file.path, path.c_str(), path.size() + 1) == 0) return &file;
  return nullptr;
}

// The kept handle of `path` while it still writes to the file the path
// names; otherwise a new one. -1 (errno set) when the file cannot be opened.
// `kept` tells whether the handle stays open after the line.
int AppendHandle(const std::string& path, bool& kept) {
  AppendFiles& a = g_appends;
  const auto now = AppendClock::now();
  kept = path.size() < kMaxAppendPath;
  if (AppendFile* file = kept ? FindAppend(path) : nullptr) {
    // Only the link count is asked: a question about the file's times would
    // make the next write stamp a fresh fine-grained time on the file (and
    // write its inode) instead of the clock tick's.
    struct statx st {};
    bool same = ::statx(file->fd, "", AT_EMPTY_PATH, STATX_NLINK, &st) == 0 &&
                (st.stx_nlink > 0 || (st.stx_mask & STATX_NLINK) == 0);
    if (same && now - file->checked >= kAppendRecheck) {
      struct statx named {};
      same = ::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &named) == 0 &&
             makedev(named.stx_dev_major, named.stx_dev_minor) == file->dev && named.stx_ino == file->ino;
      file->checked = now;
    }
    if (same) {
      file->used = ++a.uses;
      return file->fd;
    }
    Forget(*file);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || !kept) return fd;
  struct statx st {};
  ::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &st);
  AppendFile* slot = std::min_element(std::begin(a.files), std::end(a.files), [](const auto& x, const auto& y) {
    return (x.fd >= 0 ? x.used : 0) < (y.fd >= 0 ? y.used : 0);
  });
  if (slot->fd >= 0) Forget(*slot);
  slot->fd = fd;
  slot->dev = makedev(st.stx_dev_major, st.stx_dev_minor);
  slot->ino = st.stx_ino;
  slot->checked = now;
  slot->used = ++a.uses;
  path.copy(slot->path, path.size());
  slot->path[path.size()] = '\0';
  return fd;
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view text) {
  std::lock_guard guard(g_appends.lock);
  bool kept = false;
  const int fd = AppendHandle(path, kept);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      if (!kept) {
        ::close(fd);
      } else if (AppendFile* file = FindAppend(path)) {
        Forget(*file);
      }
      errno = error;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (!kept) ::close(fd);
  return true;
}

void CloseAppendFile(const std::string& path) {
  std::lock_guard guard(g_appends.lock);
  for (AppendFile& file : g_appends.files)
    if (file.fd >= 0 && (path.empty() || path == file.path)) Forget(file);
}

namespace {
// The log queue's flush (logqueue.cpp), set once the queue has taken a line:
// programs and copies of this code without the queue never call it.
std::atomic<void (*)()> g_flushQueuedLines{nullptr};
}  // namespace

void SetQueuedLinesFlush(void (*flush)()) { g_flushQueuedLines.store(flush, std::memory_order_release); }

void FlushQueuedLines() {
  if (void (*flush)() = g_flushQueuedLines.load(std::memory_order_acquire)) flush();
}

void AppendToLogFile(const std::string& path, std::string_view text) {
  // What the log's queue holds was logged before: it goes first.
  FlushQueuedLines();
  AppendToLogFileNow(path, text);
}

void AppendToLogFileNow(const std::string& path, std::string_view text) {
  bool written = AppendToFile(path, text);
  if (!written && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    written = AppendToFile(path, text);
  }
  if (!written) ReportWriteFailure(path, errno);
}

void ReportWriteFailure(const std::string& path, int error) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard guard(lock);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program_invocation_short_name, path.c_str(),
               ErrorText(error).c_str());
}

bool AppendRecords(const std::string& path, std::string_view records, size_t recordSize) {
  if (recordSize == 0 || records.size() % recordSize != 0) {
    errno = EINVAL;
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  int error = 0;
  struct stat st {};
  if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) error = errno;
  off_t whole = st.st_size - st.st_size % static_cast<off_t>(recordSize);
  if (!error && whole != st.st_size && ::ftruncate(fd, whole) != 0) error = errno;
  size_t done = 0;
  while (!error && done < records.size()) {
    const ssize_t n = ::write(fd, records.data() + done, records.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  if (error && done > 0) {
    // Take the part back; should that fail too, the next append drops the tail.
    const bool takenBack = ::ftruncate(fd, whole) == 0;
    (void)takenBack;
  }
  if (::close(fd) != 0 && !error) error = errno;
  errno = error;
  return error == 0;
}

namespace {

// The temporary file of a crash-safe write of `path`, opened and locked: one
// fixed name per file, so what an interrupted write left is found and reused
// (and so removed) by the next write of the file, and writers of one file in
// this or other processes take turns. -1 on failure.
int OpenTemporaryLocked(const std::string& tmp) {
  for (;;) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &held) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    // The writer waited for may have renamed the file into place or removed
    // it meanwhile: then the name is free again.
    if (::lstat(tmp.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      if (::ftruncate(fd, 0) == 0) return fd;
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    ::close(fd);
  }
}

}  // namespace

std::string TemporaryPathOf(const std::string& path) { return path + ".tmp-write"; }

bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  AtomicFileWriter writer;
  return writer.Open(path, mode) && writer.Append(data) && writer.Commit();
}

AtomicFileWriter::~AtomicFileWriter() {
  if (m_fd < 0) return;
  const int error = errno;
  ::unlink(m_tmp.c_str());
  ::close(m_fd);
  errno = error;
}

void AtomicFileWriter::Fail() {
  if (m_ok) m_error = errno;
  m_ok = false;
}

bool AtomicFileWriter::Open(const std::string& path, unsigned mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  m_path = path;
  m_tmp = TemporaryPathOf(path);
  m_mode = mode;
  m_fd = OpenTemporaryLocked(m_tmp);
  m_ok = m_fd >= 0;
  m_error = m_ok ? 0 : errno;
  return m_ok;
}

bool AtomicFileWriter::Append(std::string_view data) {
  if (!m_ok) {
    errno = m_error;
    return false;
  }
  size_t done = 0;
  const long long failAfter = g_failAfter.load();
  while (done < data.size()) {
    size_t chunk = data.size() - done;
    if (failAfter >= 0) {
      if (m_written >= static_cast<std::uint64_t>(failAfter)) {
        ++g_injectedFailures;
        errno = EIO;
        Fail();
        return false;
      }
      chunk = std::min<std::uint64_t>(chunk, static_cast<std::uint64_t>(failAfter) - m_written);
    }
    const ssize_t n = ::write(m_fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      return false;
    }
    done += static_cast<size_t>(n);
    m_written += static_cast<std::uint64_t>(n);
  }
  // The disk starts on every whole megabyte written so far, without waiting.
  constexpr std::uint64_t kStartEvery = 1 << 20;
  if (m_written - m_started >= kStartEvery) {
    ::sync_file_range(m_fd, static_cast<off_t>(m_started), static_cast<off_t>(m_written - m_started),
                      SYNC_FILE_RANGE_WRITE);
    m_started = m_written;
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (!m_ok) {
    errno = m_error;
    return false;
  }
  auto step = [&](bool done) {
    if (!done && m_ok) Fail();
  };
  step(::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0);
  if (m_ok) step(::fsync(m_fd) == 0);
  // Renamed or removed while the lock is held, so no other writer takes the
  // name in between; closing then lets the next writer of the file go on.
  if (m_ok) step(::rename(m_tmp.c_str(), m_path.c_str()) == 0);
  if (!m_ok) ::unlink(m_tmp.c_str());
  step(::close(m_fd) == 0);
  m_fd = -1;
  if (!m_ok) errno = m_error;  // the reason of the first failure, for the caller's message
  return m_ok;
}

std::string CopyFolderInUse(const std::string& from, const std::string& to, bool overwrite) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return to + ": " + ec.message();
  const auto gone = [](const std::error_code& e) { return e == std::errc::no_such_file_or_directory; };
  const std::string temporarySuffix = TemporaryPathOf("");
  const fs::path source = from, target = to;
  fs::recursive_directory_iterator it(source, ec), end;
  if (ec) return from + ": " + ec.message();
  for (; it != end; it.increment(ec)) {
    if (ec) {
      if (!gone(ec)) return from + ": " + ec.message();
      ec.clear();
      continue;
    }
    const fs::path& path = it->path();
    const fs::file_status status = it->status(ec);
    if (gone(ec)) {
      ec.clear();
      continue;
    }
    const fs::path place = target / path.lexically_relative(source);
    if (!ec && fs::is_directory(status)) {
      fs::create_directories(place, ec);
    } else if (!ec && fs::is_regular_file(status)) {
      if (path.filename().string().ends_with(temporarySuffix)) continue;
      fs::copy_file(path, place, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing,
                    ec);
      if (gone(ec)) ec.clear();
    }
    if (ec) return path.string() + ": " + ec.message();
  }
  return {};
}

}  // namespace plat
