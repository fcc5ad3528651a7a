// buildpipe: runs one command line through the shell and hands every line of
// its standard output back to the process that started it, through a pipe
// descriptor it inherited.
//
//   buildpipe -h FD WORD...   run the command line, stream its output to FD
//   buildpipe WORD...         run the command line, drop its output
//
// The command line is the words joined, each followed by one blank, exactly as
// given: running a command line is this tool's job, so the shell reads it whole
// ("&&", variables, quotes). A starter that puts outside text on the line
// quotes it itself (the build runner quotes the script path).
//
// Each line of the command's standard output ("\r\n" read as "\n") goes to FD
// as a record: a 4-byte little-endian length, then at most 254 bytes of the
// line; a longer line comes as several records. A record of length 0 ends the
// stream. Standard error is not redirected: it stays the tool's own (a build
// script that wants its compiler's messages collected sends them to standard
// output). The exit status is the command's; 1 when it cannot be started, 0
// when the arguments are too few. The tool prints nothing itself.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "platform/process.h"

namespace {

constexpr size_t kMaxChunk = 254;

// The command line: every word as it stands, each followed by one blank.
std::string JoinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += w + ' ';
  return text;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader has gone: keep draining the command
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void SendRecord(int fd, const std::string& chunk) {
  if (fd == 0) return;
  const uint32_t len = static_cast<uint32_t>(chunk.size());
  const unsigned char header[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                                   static_cast<unsigned char>(len >> 16),
                                   static_cast<unsigned char>(len >> 24)};
  WriteAll(fd, header, sizeof header);
  if (!chunk.empty()) WriteAll(fd, chunk.data(), chunk.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 2) return 0;
  int fd = 0;
  int first = 1;
  if (::strcasecmp(argv[1], "-h") == 0) {
    if (argc < 4) return 0;
    fd = std::atoi(argv[2]);
    first = 3;
    // The command must not inherit our end of the starter's pipe.
    if (fd > 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  const std::vector<std::string> words(argv + first, argv + argc);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return 1;
  plat::ProcessOptions options;
  options.stdoutFd = out[1];
  const auto child = plat::StartProcess("/bin/sh", {"-c", JoinWords(words)}, options);
  ::close(out[1]);
  if (!child.ok()) {
    ::close(out[0]);
    return 1;
  }

  std::string chunk;
  char buf[4096];
  bool pendingCr = false;
  auto flush = [&] {
    SendRecord(fd, chunk);
    chunk.clear();
  };
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (pendingCr) {
        pendingCr = false;
        if (c != '\n') {
          chunk += '\r';
          if (chunk.size() == kMaxChunk) flush();
        }
      }
      if (c == '\r') {
        pendingCr = true;
        continue;
      }
      chunk += c;
      if (c == '\n' || chunk.size() == kMaxChunk) flush();
    }
  }
  if (pendingCr) chunk += '\r';
  if (!chunk.empty()) flush();
  ::close(out[0]);
  if (fd != 0) SendRecord(fd, {});
  const auto status = plat::WaitProcess(child.pid);
  return status.value_or(-1);
}
