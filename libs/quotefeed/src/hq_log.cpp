// The adapter's log entries and traces.
//
// Entries are appended to "system/error/formula.txt" of the host program's
// folder (the terminal's default log), opening the file for every entry so
// that nothing is lost when the host dies. Traces (thread ends, the stop
// sequence) go to standard error when QUOTEFEED_TRACE is set.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/installdir.h"
#include "quotefeed/hq_adapter.h"
#include "hq_internal.h"

namespace quotefeed {

std::string HostDir() {
  if (const char* dir = std::getenv("QUOTEFEED_PROGRAM_DIR"); dir && *dir) return dir;
  return plat::ProgramDir();
}

void WriteLog(const std::string& entry) {
  static std::mutex lock;
  const std::filesystem::path folder = std::filesystem::path(HostDir()) / "system" / "error";
  std::lock_guard guard(lock);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (FILE* f = std::fopen((folder / "formula.txt").c_str(), "ab")) {
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

void LogF(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  WriteLog(buf);
}

void Trace(const char* text) {
  static const bool on = std::getenv("QUOTEFEED_TRACE") != nullptr;
  if (on) std::fprintf(stderr, "%s\n", text);
}

}  // namespace quotefeed
