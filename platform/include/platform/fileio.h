// Whole-file reads and crash-safe writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// ---- Whole-file reads and data files ----
// A path may name anything: a FIFO that blocks the open until a writer comes,
// /dev/zero that never ends, a folder. A file is read only when it is a
// regular file (symbolic links followed) of bounded size; nothing else is
// opened for reading, so no read blocks on a FIFO or runs on in a device.

// The most ReadWholeFile reads when its caller names no bound: 256 MiB.
inline constexpr std::uint64_t kMaxWholeFileBytes = std::uint64_t{256} << 20;

// The whole of a regular file of at most `maxBytes` bytes, or nothing: errno
// says why (EINVAL: not a regular file, EISDIR: a folder, EFBIG: more than
// `maxBytes` bytes, also one that grew past them while read; else the open's
// or the read's reason).
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes = kMaxWholeFileBytes);

// The most a data file named on a command line may hold: 4 GiB.
inline constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{4} << 30;

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Hands the descriptor to the caller, who closes it.
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd = -1;
};

// Why `path` is refused as a data file of at most `maxBytes` bytes, without
// opening it: "PATH: not a regular file (a FIFO)" (a character device, a
// folder, ...), "PATH: N bytes, more than the 4 GiB a data file may hold".
// Nothing for a regular file within the bound, and nothing for a path that
// cannot be looked at (missing, no permission): opening it says why. Any thread.
std::optional<std::string> RefusedDataFile(const std::string& path, std::uint64_t maxBytes = kMaxDataFileBytes);

// Opens `path` for reading only when it is a regular file of at most
// `maxBytes` bytes (RefusedDataFile): anything else is refused by its type or
// size before it is opened, so a FIFO never blocks the caller and a device is
// never read. The file is checked again once open (a path replaced in between
// is refused too). An empty descriptor and `why` (the refusal, or "PATH:
// cannot read: reason") when it is not opened. Any thread.
FileDescriptor OpenDataFile(const std::string& path, std::uint64_t maxBytes, std::string& why);

// The whole of a data file of at most `maxBytes` bytes (OpenDataFile's
// checks; a file that grows past the bound while it is read is refused too),
// or nothing and `why`. Any thread.
std::optional<std::string> ReadDataFile(const std::string& path, std::uint64_t maxBytes, std::string& why);

// The first `maxBytes` bytes of a regular file of any size (OpenDataFile's
// type check), `cut` set when the file holds more than that; nothing and
// `why` when it is refused or cannot be read. Any thread.
std::optional<std::string> ReadDataFileHead(const std::string& path, std::uint64_t maxBytes, bool& cut,
                                            std::string& why);

// The system's text for an errno value ("No such file or directory").
std::string ErrorText(int error);

// Write `data` as the whole file: into a temporary file beside it, flushed,
// then renamed into place, so a crash leaves either the old or the new file.
// The temporary file has one fixed name per file (TemporaryPathOf): what an
// interrupted write left behind is taken over, and so removed, by the next
// write of that file; writers of one file, in this or other processes, take
// turns. The file keeps its permission bits when it existed (new files get
// `mode`). False on failure, errno telling why.
bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode = 0644);
// "<path>.tmp-write", the temporary file of WriteFileAtomic.
std::string TemporaryPathOf(const std::string& path);

// `from`'s files and folders copied into `to` (files already there kept, or
// replaced when `overwrite`). The source may be in use while it is copied (a
// program saving its settings there writes a temporary file and renames it):
// an entry that goes away between the listing and its copy is passed over, as
// is another writer's temporary file (TemporaryPathOf). An empty text when
// done, else why not.
std::string CopyFolderInUse(const std::string& from, const std::string& to, bool overwrite = false);

// WriteFileAtomic for a file made in pieces: Open takes the temporary file,
// each Append writes its piece there at once (the disk starts on each
// megabyte as it comes, so Commit's flush waits only for the tail), Commit
// flushes, renames into place and closes; a writer destroyed or failed
// before Commit removes its temporary file, leaving the old file (or none)
// whole. Once a step failed the others do nothing and return false; errno
// tells the first failure's reason after any false. One thread at a time.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  bool Open(const std::string& path, unsigned mode = 0644);
  bool Append(std::string_view data);
  bool Commit();

 private:
  void Fail();
  std::string m_path, m_tmp;
  int m_fd = -1;
  unsigned m_mode = 0644;
  bool m_ok = false;
  int m_error = 0;
  std::uint64_t m_written = 0;  // bytes in the temporary file
  std::uint64_t m_started = 0;  // bytes the disk was asked to start on
};

// Append whole records of `recordSize` bytes to a file of such records
// (created 0644 when missing). A tail left by an append that was cut off
// earlier (a kill, a full disk) is dropped first, so the file is whole records
// again; an append that fails is taken back. Appenders of one file, in this
// or other processes, take turns (an flock). False on failure, errno telling why.
bool AppendRecords(const std::string& path, std::string_view records, size_t recordSize);

// Append `text` to the file `path` (created with mode 0644 when missing; its
// folder is not created) through a handle kept open between calls, since
// opening a file costs several times what writing a line does. The text
// reaches the file whole, with one write, before the call returns, so a crash
// loses nothing written. A handle whose file was removed is reopened at the
// next call, one whose path now names another file within a second (to see
// a removed file a call asks only for its link count, never its times: a
// question about the times would make the next write stamp a fresh
// fine-grained time on the file and write its inode); at most
// 16 files stay open (paths of 1024 bytes or more are opened for each call).
// The handles live in static storage, not on the heap, and are closed at exit
// and when a formula module that carries this code is unloaded. Any thread;
// false with errno when the file cannot be opened or written.
bool AppendToFile(const std::string& path, std::string_view text);
// Forget the kept handle of `path` (of every file for an empty path): call it
// before moving aside or truncating a file that AppendToFile writes.
void CloseAppendFile(const std::string& path);

// AppendToFile for log files: a missing folder is made, and a file that still
// cannot be written is said once (ReportWriteFailure) instead of losing the
// line without a word. The lines the log's queue holds are written first
// (logqueue.h), so the text follows every line logged before it.
void AppendToLogFile(const std::string& path, std::string_view text);
// The same without writing the queue first: the queue's own writer.
void AppendToLogFileNow(const std::string& path, std::string_view text);
// Writes the lines the log's queue holds (logqueue.h) now, when the program
// has one; SetQueuedLinesFlush is how the queue says it has.
void FlushQueuedLines();
void SetQueuedLinesFlush(void (*flush)());

// Say on standard error, once per path for the whole program, that `path`
// cannot be written and why: "PROGRAM: cannot write PATH: reason". For the
// writers that have no caller to tell (log files, data folders), so a
// read-only installation is noticed instead of losing lines without a word.
void ReportWriteFailure(const std::string& path, int error);

// True for a name that can only name an entry of one folder: not empty, not
// "." or "..", no separator ('/' or '\\') and no NUL. Names from users,
// settings files or peers pass this before they become part of a path.
bool IsPlainName(std::string_view name);

// The 64-bit FNV-1a hash of `bytes`: a plain file name made of any text
// (written as 16 hex digits) stays the same from build to build.
std::uint64_t NameHash(std::string_view bytes);

// Fault injection for tests of code that writes data: the next crash-safe
// writes fail with an I/O error after `bytes` bytes have reached the temporary
// file (-1 turns it off). Nothing else of the program calls it.
void InjectWriteFailureAfter(long long bytes);
// How many writes the injection has failed so far in this process.
long long InjectedWriteFailures();

}  // namespace plat
