#include "marketdata/joinedhistory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fileio.h"
#include "platform/memory.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "joined bars 1\n";
// Kept files are mapped from an offset of whole pages of this size (and of
// the machine's pages, which divide it on every machine the suite runs on).
constexpr std::uint64_t kAlign = 65536;
// A kept file being written is "<name>.bars.tmp-<pid>", locked (flock) by its
// writer from its making to its rename: the lock goes with the writer's
// process however it ends, so a temporary file nobody holds was left by a
// writer that did not end.
constexpr char kTemporaryMark[] = ".bars.tmp-";
// Tests only: the milliseconds a writer waits after each day file it copied.
constexpr char kPauseVariable[] = "SUITE_TEST_JOINED_PAUSE_MS";

// What the last failed call said; `none` where it set no error (a file shorter than asked).
std::string ErrnoText(const char* none = "cut off") {
  const int error = errno;
  return error == 0 ? none : std::error_code(error, std::generic_category()).message();
}

DayFileStamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::uint64_t>(st.st_ino)};
}

// All `bytes` at `offset` through `io` (pread or pwrite), as many calls as it takes.
template <typename Buffer, typename Io>
bool WholeAt(Io io, int fd, Buffer* at, std::size_t bytes, std::uint64_t offset) {
  while (bytes > 0) {
    const ssize_t n = io(fd, at, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool ReadAt(int fd, void* into, std::size_t bytes, std::uint64_t offset) {
  return WholeAt(::pread, fd, static_cast<char*>(into), bytes, offset);
}

bool WriteAt(int fd, const void* from, std::size_t bytes, std::uint64_t offset) {
  return WholeAt(::pwrite, fd, static_cast<const char*>(from), bytes, offset);
}

// `bytes` of `in` from its start to `out` at `offset`: in the kernel where it
// can, else through a buffer.
bool CopyInto(int in, int out, std::uint64_t bytes, std::uint64_t offset) {
  loff_t from = 0, to = static_cast<loff_t>(offset);
  while (bytes > 0) {
    const ssize_t n = ::copy_file_range(in, &from, out, &to, bytes, 0);
    if (n > 0) {
      bytes -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;  // the file is shorter than it was
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    std::vector<char> buffer(std::size_t{1} << 20);
    while (bytes > 0) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, buffer.size()));
      if (!ReadAt(in, buffer.data(), piece, static_cast<std::uint64_t>(from)) ||
          !WriteAt(out, buffer.data(), piece, static_cast<std::uint64_t>(to)))
        return false;
      from += static_cast<loff_t>(piece);
      to += static_cast<loff_t>(piece);
      bytes -= piece;
    }
  }
  return true;
}

// The kept files' folder held whole (flock) while its files are looked at,
// a temporary file made or stale ones removed: a process and its writer, or
// two processes, never both take a file for their own.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (m_fd && ::flock(m_fd.get(), LOCK_EX) != 0)
      if (errno != EINTR) m_fd = plat::FileDescriptor();
  }
  explicit operator bool() const { return static_cast<bool>(m_fd); }

 private:
  plat::FileDescriptor m_fd;  // the lock goes with it
};

// True when the file at `path` is held by a live writer; a file nobody holds
// is removed (its writer ended before it was whole). Under the folder's lock.
bool HeldOrRemoved(const fs::path& path) {
  const plat::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::unlink(path.c_str());
  return false;
}

// Under the folder's lock: removes what writers that did not end left behind
// and leaves the newest kKeptFiles kept files of `folder`; true when a live
// writer is writing the kept file named `name`.
bool Prune(const std::string& folder, const std::string& name = {}) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> kept;
  bool writing = false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string file = path.filename().string();
    if (file.find(kTemporaryMark) != std::string::npos) {
      if (HeldOrRemoved(path) && !name.empty() && file.rfind(name + ".tmp-", 0) == 0) writing = true;
      continue;
    }
    std::error_code timeError;
    const fs::file_time_type time = fs::last_write_time(path, timeError);
    if (!timeError && path.extension() == ".bars") kept.emplace_back(time, path);
  }
  if (kept.size() <= JoinedHistory::kKeptFiles) return writing;
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = JoinedHistory::kKeptFiles; i < kept.size(); ++i) fs::remove(kept[i].second, ec);
  return writing;
}

// The one writer of kept files of the process; waited for at its end.
struct KeptWriter {
  std::mutex lock;
  std::thread thread;
  bool busy = false;
  // Why writes since the last wait failed.
  std::vector<std::string> problems;
  ~KeptWriter() { Join(); }
  void Join() {
    std::thread done;
    {
      std::lock_guard guard(lock);
      done = std::move(thread);
    }
    if (done.joinable()) done.join();
  }
};

KeptWriter& Writer() {
  static KeptWriter writer;
  return writer;
}

}  // namespace

bool Data_StampDayFiles(const std::vector<std::string>& paths, std::vector<DayFileStamp>& stamps) {
  stamps.clear();
  stamps.reserve(paths.size());
  for (const std::string& path : paths) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamps.push_back(StampOf(st));
  }
  return true;
}

JoinedHistory::JoinedHistory(const std::vector<std::string>& paths, const std::vector<DayFileStamp>& stamps,
                             const std::vector<std::size_t>& counts)
    : m_paths(paths), m_stamps(stamps), m_counts(counts) {
  if (m_stamps.size() != m_paths.size() || m_counts.size() != m_paths.size() || m_paths.empty()) {
    m_paths.clear();
    return;
  }
  for (const std::size_t count : m_counts) m_records += count;
  m_header = kMagic;
  m_header += std::to_string(m_paths.size()) + ' ' + std::to_string(m_records) + '\n';
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    const DayFileStamp& s = m_stamps[i];
    m_header += m_paths[i] + '\t' + std::to_string(s.size) + '\t' + std::to_string(s.mtimeSec) + '.' +
                std::to_string(s.mtimeNsec) + '\t' + std::to_string(s.inode) + '\t' + std::to_string(m_counts[i]) +
                '\n';
  }
  m_folder = (fs::path(m_paths.front()).parent_path() / "joined").string();
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bars", static_cast<unsigned long long>(plat::NameHash(m_header)));
  m_path = m_folder + "/" + name;
}

std::uint64_t JoinedHistory::BarsOffset() const {
  // The header text, then the first bar time of every file, then to whole pages.
  const std::uint64_t header = m_header.size() + m_paths.size() * sizeof(double);
  return (header + kAlign - 1) / kAlign * kAlign;
}

bool JoinedHistory::MapInto(HistoryBars::Bars& room) const {
  if (m_paths.empty() || m_records == 0 || !room.empty() || kAlign % plat::PageBytes() != 0) return false;
  const plat::FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  const std::string& text = m_header;
  const std::uint64_t offset = BarsOffset();
  const std::uint64_t bytes = static_cast<std::uint64_t>(m_records) * sizeof(TickValue);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != offset + bytes)
    return false;
  std::string head(text.size(), '\0');
  std::vector<double> firstTimes(m_paths.size());
  if (!ReadAt(fd.get(), head.data(), head.size(), 0) || head != text ||
      !ReadAt(fd.get(), firstTimes.data(), firstTimes.size() * sizeof(double), text.size()))
    return false;
  if (!HistoryBars::Bars::allocator_type::Long(m_records)) return false;
  HistoryBars::Bars mapped;
  mapped.reserve(m_records);  // long room of its own, page-aligned (UnsetRoomAllocator)
  if (!plat::MapFileIntoRoom(mapped.data(), static_cast<std::size_t>(bytes), fd.get(), offset))
    return false;
  mapped.resize(m_records);  // writes nothing: the file's bars are there
  // Every file's stretch begins with the bar noted when it was copied.
  for (std::size_t i = 0, at = 0; i < m_paths.size(); at += m_counts[i], ++i)
    if (m_counts[i] != 0 &&
        std::bit_cast<std::uint64_t>(mapped[at].tradeTime) != std::bit_cast<std::uint64_t>(firstTimes[i]))
      return false;
  ::futimens(fd.get(), nullptr);  // used now: the last to be pruned
  room = std::move(mapped);
  return true;
}

void JoinedHistory::KeepBeside() const {
  if (m_paths.empty() || m_records == 0) return;
  KeptWriter& writer = Writer();
  std::lock_guard guard(writer.lock);
  if (writer.busy) return;
  if (writer.thread.joinable()) writer.thread.join();  // ended: busy is false
  writer.busy = true;
  writer.thread = std::thread([job = *this, &writer] {
    std::string problem = job.Write();
    std::lock_guard done(writer.lock);
    if (!problem.empty()) writer.problems.push_back("the joined history " + job.m_path + " was not kept: " + problem);
    writer.busy = false;
  });
}

std::vector<std::string> JoinedHistory::WaitForWriter() {
  KeptWriter& writer = Writer();
  writer.Join();
  std::lock_guard guard(writer.lock);
  return std::exchange(writer.problems, {});
}

bool JoinedHistory::KeptAlready() const {
  const plat::FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != BarsOffset() + std::uint64_t{m_records} * sizeof(TickValue))
    return false;
  std::string head(m_header.size(), '\0');
  return ReadAt(fd.get(), head.data(), head.size(), 0) && head == m_header;
}

std::string JoinedHistory::Write() const {
  std::error_code ec;
  fs::create_directories(m_folder, ec);
  if (ec) return "cannot make the folder " + m_folder + ": " + ec.message();
  const std::string temporary = m_path + ".tmp-" + std::to_string(::getpid());
  plat::FileDescriptor out;
  {
    // Written once, whoever else keeps the same history: by nobody when it
    // is kept already or another writer holds its temporary file.
    const FolderLock folder(m_folder);
    if (!folder) return "cannot lock the folder " + m_folder + ": " + ErrnoText();
    if (Prune(m_folder, fs::path(m_path).filename().string()) || KeptAlready()) return {};
    out = plat::FileDescriptor(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out) return "cannot make " + temporary + ": " + ErrnoText();
    if (::flock(out.get(), LOCK_EX | LOCK_NB) != 0) {
      const std::string why = ErrnoText();
      ::unlink(temporary.c_str());
      return "cannot lock " + temporary + ": " + why;
    }
  }
  // Tests stop a write midway (to end its process there): a pause after every day file.
  const char* pause = std::getenv(kPauseVariable);
  const auto pauseEach = std::chrono::milliseconds(pause != nullptr ? std::atoi(pause) : 0);
  // Removed before its descriptor (and so its lock) goes: never left unheld.
  const auto fail = [&](std::string why) {
    ::unlink(temporary.c_str());
    return why;
  };
  const auto failed = [&](const std::string& what) {
    const std::string why = ErrnoText("the disk took no more");
    return fail("cannot write " + temporary + " (" + what + "): " + why);
  };
  const std::string& text = m_header;
  const std::uint64_t offset = BarsOffset();
  errno = 0;
  if (!WriteAt(out.get(), text.data(), text.size(), 0)) return failed("its header");
  std::vector<double> firstTimes(m_paths.size(), 0.0);
  std::uint64_t at = offset;
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    if (m_counts[i] == 0) continue;
    errno = 0;
    const plat::FileDescriptor in(::open(m_paths[i].c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0) return fail("cannot read " + m_paths[i] + ": " + ErrnoText());
    if (StampOf(st) != m_stamps[i]) return fail(m_paths[i] + " changed since it was read");
    const std::uint64_t bytes = static_cast<std::uint64_t>(m_counts[i]) * sizeof(TickValue);
    if (!ReadAt(in.get(), &firstTimes[i], sizeof(double), offsetof(TickValue, tradeTime)))
      return fail("cannot read " + m_paths[i] + ": " + ErrnoText());
    errno = 0;
    if (!CopyInto(in.get(), out.get(), bytes, at))
      return errno == 0 ? fail(m_paths[i] + " is shorter than when it was read") : failed(m_paths[i] + "'s bars");
    // A file rewritten while it was copied is not what its stamp says.
    if (::fstat(in.get(), &st) != 0 || StampOf(st) != m_stamps[i])
      return fail(m_paths[i] + " changed while it was copied");
    at += bytes;
    if (pauseEach.count() > 0) std::this_thread::sleep_for(pauseEach);
  }
  errno = 0;
  if (!WriteAt(out.get(), firstTimes.data(), firstTimes.size() * sizeof(double), text.size()))
    return failed("the first bar times");
  struct stat st {};
  if (::fstat(out.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != at)
    return fail(temporary + " is not as long as written");
  if (::rename(temporary.c_str(), m_path.c_str()) != 0) return fail("cannot rename " + temporary + ": " + ErrnoText());
  if (const FolderLock folder(m_folder); folder) Prune(m_folder);
  return {};
}
