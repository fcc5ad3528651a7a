#include "marketdata/joinedhistory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <bit>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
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
#include <vector>

#include "platform/fileio.h"
#include "platform/memory.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "joined bars 2\n";
// Kept files are mapped from an offset of whole pages of this size (and of
// the machine's pages, which divide it on every machine the suite runs on)
// into a room that begins at such a boundary: the kernel maps the blocks of
// its cache of that size whole: one fault and one page-table entry a block
// where its 512 pages took 32 faults (and 512 entries to drop at the end).
constexpr std::uint64_t kAlign = plat::kRoomAlign;
// The bars are written in pieces of this many whole blocks of kAlign, each
// at a multiple of kAlign: the kernel's cache then holds them in blocks of
// that size (written a day file at a time, 40 KB, it holds pieces of 4 to
// 64 KiB that no mapping takes whole).
constexpr std::size_t kWritePiece = 4 * kAlign;
// A kept file being written is "<name>.bars.tmp-<pid>", locked (flock) by its
// writer from its making to its rename: the lock goes with the writer's
// process however it ends, so a temporary file nobody holds was left by a
// writer that did not end.
constexpr char kTemporaryMark[] = ".bars.tmp-";
// The day folder's note of its files' stamps while it is written
// ("folder.stamps.tmp-<pid>"), held (flock) by its writer likewise.
constexpr char kNoteTemporary[] = "folder.stamps.tmp-";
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
    if (file.find(kTemporaryMark) != std::string::npos || file.rfind(kNoteTemporary, 0) == 0) {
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

namespace {

// What identifies a folder's list of files as it is now: its times change
// whenever a file is made, renamed into it or removed.
struct FolderStamp {
  std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  std::uint64_t inode = 0, device = 0;
  bool operator==(const FolderStamp&) const = default;
};

std::optional<FolderStamp> StampFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderStamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec,
                     static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

constexpr char kNoteMagic[] = "day folder stamps 1\n";
constexpr char kNoteEnd[] = "end\n";

// A folder's note: its stamp when its files were looked at, and theirs by name.
struct FolderNote {
  FolderStamp folder;
  std::map<std::string, DayFileStamp, std::less<>> files;
};

// A note as read: its text, and its files' stamps by name (views into the
// text), sorted by name. Years of day files are thousands of names: read in
// place, with no node or string a name.
struct ReadNote {
  FolderStamp folder;
  std::string text;
  std::vector<std::pair<std::string_view, DayFileStamp>> files;

  const DayFileStamp* Find(std::string_view name) const {
    const auto at = std::lower_bound(files.begin(), files.end(), name,
                                     [](const auto& entry, std::string_view n) { return entry.first < n; });
    return at != files.end() && at->first == name ? &at->second : nullptr;
  }
};

std::string NotePath(const std::string& folder) { return folder + "/joined/folder.stamps"; }

std::string NoteText(const FolderNote& note) {
  std::string text = kNoteMagic;
  const FolderStamp& f = note.folder;
  text += std::to_string(f.mtimeSec) + ' ' + std::to_string(f.mtimeNsec) + ' ' + std::to_string(f.ctimeSec) + ' ' +
          std::to_string(f.ctimeNsec) + ' ' + std::to_string(f.inode) + ' ' + std::to_string(f.device) + ' ' +
          std::to_string(note.files.size()) + '\n';
  for (const auto& [name, s] : note.files)
    text += name + '\t' + std::to_string(s.size) + '\t' + std::to_string(s.mtimeSec) + '\t' +
            std::to_string(s.mtimeNsec) + '\t' + std::to_string(s.inode) + '\n';
  return text + kNoteEnd;
}

// The note as written, or nothing when it is not whole (cut off, another
// format, a number that does not read, a name twice).
std::optional<ReadNote> ParseNote(std::string whole) {
  std::optional<ReadNote> read(std::in_place);
  read->text = std::move(whole);
  std::string_view text = read->text;
  if (!text.starts_with(kNoteMagic) || !text.ends_with(kNoteEnd)) return std::nullopt;
  text.remove_prefix(sizeof kNoteMagic - 1);
  text.remove_suffix(sizeof kNoteEnd - 1);
  const auto number = [&text](auto& value, char after) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + text.size() || *end != after) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
  };
  FolderStamp& f = read->folder;
  std::size_t count = 0;
  if (!number(f.mtimeSec, ' ') || !number(f.mtimeNsec, ' ') || !number(f.ctimeSec, ' ') || !number(f.ctimeNsec, ' ') ||
      !number(f.inode, ' ') || !number(f.device, ' ') || !number(count, '\n'))
    return std::nullopt;
  // No more entries than the text has lines.
  read->files.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))));
  bool sorted = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t tab = text.find('\t');
    if (tab == 0 || tab == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(0, tab);
    text.remove_prefix(tab + 1);
    DayFileStamp s;
    if (!number(s.size, '\t') || !number(s.mtimeSec, '\t') || !number(s.mtimeNsec, '\t') || !number(s.inode, '\n'))
      return std::nullopt;
    if (!read->files.empty() && !(read->files.back().first < name)) sorted = false;
    read->files.emplace_back(name, s);
  }
  if (!text.empty()) return std::nullopt;
  // Written in name order; one put together otherwise is read all the same.
  auto& files = read->files;
  if (!sorted) std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (std::adjacent_find(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first == b.first; }) !=
      files.end())
    return std::nullopt;
  return read;
}

// Written beside the kept files through a temporary file renamed into place
// (never into the day folder itself, whose times it would change). A note
// is a cache: one lost to a crash is made again. Where the kept files'
// folder is not there yet it is made, and nothing noted: making it changed
// the day folder's times.
void WriteNote(const std::string& folder, const FolderNote& note) {
  const std::string path = NotePath(folder);
  const std::string temporary = folder + "/joined/" + kNoteTemporary + std::to_string(::getpid());
  const plat::FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!out) {
    std::error_code ec;
    if (errno == ENOENT) fs::create_directories(folder + "/joined", ec);
    return;
  }
  ::flock(out.get(), LOCK_EX | LOCK_NB);  // the lock goes with the process: one it left is pruned
  const std::string text = NoteText(note);
  if (!WriteAt(out.get(), text.data(), text.size(), 0) || ::rename(temporary.c_str(), path.c_str()) != 0)
    ::unlink(temporary.c_str());
}

// The note of `folder` that holds while it is as `now` says, or nothing.
std::optional<ReadNote> NoteFor(const std::string& folder, const FolderStamp& now) {
  std::optional<std::string> text = plat::ReadWholeFile(NotePath(folder), std::uint64_t{64} << 20);
  std::optional<ReadNote> note = text ? ParseNote(std::move(*text)) : std::nullopt;
  if (!note || !(note->folder == now)) return std::nullopt;
  return note;
}

// True when the folder's times are older than `start` (the clock when its
// look began) by the settled margin.
bool Settled(const FolderStamp& f, std::chrono::system_clock::time_point start) {
  const auto at = [](std::int64_t sec, std::int64_t nsec) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(sec) + std::chrono::nanoseconds(nsec)));
  };
  const auto margin = std::chrono::seconds(kSettledSeconds);
  return at(f.mtimeSec, f.mtimeNsec) + margin <= start && at(f.ctimeSec, f.ctimeNsec) + margin <= start;
}

}  // namespace

std::vector<std::optional<DayFileStamp>> Data_LookAtDayFiles(const std::vector<std::string>& paths) {
  std::vector<std::optional<DayFileStamp>> stamps(paths.size());
  // The paths by folder, in the order asked.
  std::map<std::string, std::vector<std::size_t>> byFolder;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::size_t slash = paths[i].rfind('/');
    byFolder[slash == std::string::npos ? std::string(".") : paths[i].substr(0, slash)].push_back(i);
  }
  for (const auto& [folder, indexes] : byFolder) {
    const auto start = std::chrono::system_clock::now();
    const std::optional<FolderStamp> before = StampFolder(folder);
    const std::optional<ReadNote> note = before ? NoteFor(folder, *before) : std::nullopt;
    bool looked = false;  // a file looked at one by one
    for (const std::size_t i : indexes) {
      const std::string_view name = std::string_view(paths[i]).substr(folder.size() + 1);
      if (note)
        if (const DayFileStamp* found = note->Find(name)) {
          stamps[i] = *found;
          continue;
        }
      struct stat st {};
      if (::stat(paths[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      stamps[i] = StampOf(st);
      looked = true;
    }
    if (!looked || !before || !Settled(*before, start)) continue;
    // Noted only when nothing in the folder changed while its files were looked at.
    const std::optional<FolderStamp> after = StampFolder(folder);
    if (!after || !(*after == *before)) continue;
    FolderNote made;
    if (note)
      for (const auto& [name, stamp] : note->files) made.files.emplace(name, stamp);
    made.folder = *before;
    for (const std::size_t i : indexes)
      if (stamps[i]) made.files[paths[i].substr(folder.size() + 1)] = *stamps[i];
    WriteNote(folder, made);
  }
  return stamps;
}

bool Data_StampDayFiles(const std::vector<std::string>& paths, std::vector<DayFileStamp>& stamps) {
  stamps.clear();
  stamps.reserve(paths.size());
  for (const std::optional<DayFileStamp>& stamp : Data_LookAtDayFiles(paths)) {
    if (!stamp) return false;
    stamps.push_back(*stamp);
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
  std::vector<char> piece(kWritePiece);
  std::size_t held = 0;  // bytes of `piece` not yet written, for the file at `at`
  const auto writeHeld = [&] {
    errno = 0;
    if (held != 0 && !WriteAt(out.get(), piece.data(), held, at)) return false;
    at += held;
    held = 0;
    return true;
  };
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
    for (std::uint64_t from = 0; from < bytes;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - from, piece.size() - held));
      errno = 0;
      if (!ReadAt(in.get(), piece.data() + held, n, from))
        return errno == 0 ? fail(m_paths[i] + " is shorter than when it was read")
                          : fail("cannot read " + m_paths[i] + ": " + ErrnoText());
      held += n;
      from += n;
      if (held == piece.size() && !writeHeld()) return failed(m_paths[i] + "'s bars");
    }
    // A file rewritten while it was copied is not what its stamp says.
    if (::fstat(in.get(), &st) != 0 || StampOf(st) != m_stamps[i])
      return fail(m_paths[i] + " changed while it was copied");
    if (pauseEach.count() > 0) {
      if (!writeHeld()) return failed(m_paths[i] + "'s bars");
      std::this_thread::sleep_for(pauseEach);
    }
  }
  if (!writeHeld()) return failed("the last bars");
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
