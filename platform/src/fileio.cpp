#include "platform/fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
std::atomic<long long> g_failAfter{-1};
}  // namespace

void InjectWriteFailureAfter(long long bytes) { g_failAfter = bytes; }

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string ErrorText(int error) { return std::system_category().message(error); }

namespace {

using AppendClock = std::chrono::steady_clock;

// One kept handle of AppendToFile and the file it was opened on.
struct AppendFile {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  AppendClock::time_point checked;
  std::uint64_t used = 0;
};

constexpr size_t kMaxAppendFiles = 16;
constexpr auto kAppendRecheck = std::chrono::seconds(1);

struct AppendFiles {
  std::mutex lock;
  std::map<std::string, AppendFile> files;
  std::uint64_t uses = 0;
};

// Never destroyed: writers may log while the program's statics go away.
AppendFiles& Appends() {
  static AppendFiles* files = new AppendFiles;
  return *files;
}

void Forget(AppendFiles& a, std::map<std::string, AppendFile>::iterator it) {
  ::close(it->second.fd);
  a.files.erase(it);
}

// The kept handle of `path` while it still writes to the file the path
// names; otherwise a new one. -1 (errno set) when the file cannot be opened.
int AppendHandle(AppendFiles& a, const std::string& path) {
  const auto now = AppendClock::now();
  auto it = a.files.find(path);
  if (it != a.files.end()) {
    struct stat st {};
    bool same = ::fstat(it->second.fd, &st) == 0 && st.st_nlink > 0;
    if (same && now - it->second.checked >= kAppendRecheck) {
      struct stat named {};
      same = ::stat(path.c_str(), &named) == 0 && named.st_dev == it->second.dev && named.st_ino == it->second.ino;
      it->second.checked = now;
    }
    if (same) {
      it->second.used = ++a.uses;
      return it->second.fd;
    }
    Forget(a, it);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  ::fstat(fd, &st);
  if (a.files.size() >= kMaxAppendFiles) {
    auto oldest = std::min_element(a.files.begin(), a.files.end(),
                                   [](const auto& x, const auto& y) { return x.second.used < y.second.used; });
    Forget(a, oldest);
  }
  a.files[path] = AppendFile{fd, st.st_dev, st.st_ino, now, ++a.uses};
  return fd;
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view text) {
  AppendFiles& a = Appends();
  std::lock_guard guard(a.lock);
  const int fd = AppendHandle(a, path);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Forget(a, a.files.find(path));
      errno = error;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void CloseAppendFile(const std::string& path) {
  AppendFiles& a = Appends();
  std::lock_guard guard(a.lock);
  if (path.empty()) {
    for (auto& [name, file] : a.files) ::close(file.fd);
    a.files.clear();
    return;
  }
  const auto it = a.files.find(path);
  if (it != a.files.end()) Forget(a, it);
}

void ReportWriteFailure(const std::string& path, int error) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard guard(lock);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program_invocation_short_name, path.c_str(),
               ErrorText(error).c_str());
}

bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string tmp = path + ".tmpXXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  const long long failAfter = g_failAfter.load();
  while (done < data.size()) {
    size_t chunk = data.size() - done;
    if (failAfter >= 0) {
      if (done >= static_cast<size_t>(failAfter)) {
        ok = false;
        errno = EIO;
        break;
      }
      chunk = std::min(chunk, static_cast<size_t>(failAfter) - done);
    }
    const ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  int error = ok ? 0 : errno;
  auto step = [&](bool done) {
    if (!done && ok) {
      ok = false;
      error = errno;
    }
  };
  if (ok) step(::fchmod(fd, static_cast<mode_t>(mode)) == 0);
  if (ok) step(::fsync(fd) == 0);
  step(::close(fd) == 0);
  if (ok) step(::rename(tmp.c_str(), path.c_str()) == 0);
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = error;  // the reason of the first failure, for the caller's message
  }
  return ok;
}

}  // namespace plat
