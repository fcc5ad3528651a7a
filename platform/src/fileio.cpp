#include "platform/fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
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
