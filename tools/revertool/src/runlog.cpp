/*
 * Keeps one current log file for the process and copies each line to standard output. A line is
 * stamped and composed outside the lock, then written to both places under it, so lines from
 * different threads don't mix. Opening another path simply replaces the current file.
 */
#include "revertool/runlog.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace revertool {
namespace {

constexpr std::uintmax_t kRotateBytes = 5 * 1024 * 1024;
constexpr std::size_t kLineBytes = 8191;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::mutex g_lock;
std::unique_ptr<std::FILE, FileCloser> g_file;

}  // namespace

int Log_Open(const std::string& path) {
  std::lock_guard guard(g_lock);
  g_file.reset();
  std::error_code ec;
  // Only a file above 5242880 bytes is moved, replacing an earlier ".bak". If the move fails, the
  // error is dropped and the old file keeps growing.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > kRotateBytes) fs::rename(path, path + ".bak", ec);
  g_file.reset(std::fopen(path.c_str(), "ab"));
  return g_file ? 0 : -1;
}

int Log_Write(const std::string& line) {
  const std::string_view text(line.data(), std::min(line.size(), kLineBytes));
  std::lock_guard guard(g_lock);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (g_file) {
    std::fwrite(text.data(), 1, text.size(), g_file.get());
    // Flushed after each line, so what was logged survives a crash of the tool.
    std::fflush(g_file.get());
  }
  return 0;
}

void Log_Close() {
  std::lock_guard guard(g_lock);
  g_file.reset();
}

std::string Log_TimeStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d-%02d.%02d.%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
  return text;
}

std::string Log_Compose(const std::string& stamp, const char* sourceFile, int sourceLine, const std::string& text) {
  std::string line = stamp + " " + fs::path(sourceFile).filename().string() + " " + std::to_string(sourceLine) + " " +
                     text;
  // Cutting to 8190 leaves room for the newline, so the 8191-byte limit in Log_Write never removes
  // it.
  if (line.size() > kLineBytes - 1) line.resize(kLineBytes - 1);
  return line + "\n";
}

void Log_Line(const char* sourceFile, int sourceLine, const std::string& text) {
  Log_Write(Log_Compose(Log_TimeStamp(), sourceFile, sourceLine, text));
}

}  // namespace revertool
