// Execution-time traces, debugger output lines and crash report lines.
#include "foundation/debugtrace.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "foundation/log.h"

std::uint32_t Debug_TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ExecTimeTrace::ExecTimeTrace(std::string label, TickSource ticks)
    : m_label(std::move(label)), m_ticks(std::move(ticks)) {
  if (!m_ticks) m_ticks = Debug_TickCount;
  m_start = m_ticks();
}

ExecTimeTrace::~ExecTimeTrace() {
  const std::uint32_t elapsed = m_ticks() - m_start;  // unsigned: survives the wrap
  Sys_DebugTrace("\n%s 执行时间为：%ums", m_label.c_str(), elapsed);  // the sink adds the line end
}

void Debug_OutputLine(const std::string& text) {
  if (text.empty()) return;
  Sys_DebugTrace("\n%s", text.c_str());
}

namespace {
std::atomic<int> g_reportFd{-1};
}

void Report_SetFile(int fd) { g_reportFd = fd; }
int Report_GetFile() { return g_reportFd.load(); }

int Report_WriteLine(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return 0;
  size_t len = std::min(static_cast<size_t>(n), sizeof buf - 1);
  if (static_cast<size_t>(n) > len) {
    // Cut before a UTF-8 character that did not fit whole.
    size_t start = len;
    while (start > 0 && (static_cast<unsigned char>(buf[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(buf[start - 1]);
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (len - (start - 1) < need) len = start - 1;
    }
  }
  const int fd = g_reportFd.load();
  if (fd >= 0) {
    size_t done = 0;
    while (done < len) {
      const ssize_t w = ::write(fd, buf + done, len - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  }
  return static_cast<int>(len);
}
