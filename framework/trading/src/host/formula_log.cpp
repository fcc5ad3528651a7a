// Strategy log files: the queue, the writer thread and the open files.
#include "trading/formula_log.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/install.h"
#include "foundation/log.h"

namespace {
// Writes strategy log lines to one file per name, either directly through WriteLog or through a
// queue that a writer thread empties. Both ways end in WriteLocked, which opens files on demand
// and keeps them open in a map guarded by m_fileLock. HandleLog drains the queue and closes idle
// files; Start runs it in a loop, and CloseAll runs it a last time.
constexpr const char* kLogFolder = "system/error/FormulaLog/";
}  // namespace

FormulaLogClass::FormulaLogClass() = default;

FormulaLogClass::~FormulaLogClass() { CloseAll(); }

// Keeps only the part after the last slash or backslash, so "a/b/x.txt" becomes x.txt in the log
// folder. A name with nothing usable left, such as "a/" or "..", gives an empty path, which
// WriteLog refuses.
std::string FormulaLogClass::LogPath(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return {};
  return File_GetInstallDir() + kLogFolder + last;
}

void FormulaLogClass::PushLog(const std::string& name, const std::string& line) { m_items.Push({name, line}); }

bool FormulaLogClass::WriteLog(const std::string& name, const std::string& line) {
  const std::string path = LogPath(name);
  if (path.empty()) {
    Log_Default("FormulaLogClass::WriteLog", "策略日志文件名无效: %s", name.c_str());
    return false;
  }
  std::lock_guard guard(m_fileLock);
  return WriteLocked(path, line);
}

// The caller holds m_fileLock.
bool FormulaLogClass::WriteLocked(const std::string& path, const std::string& line) {
  auto it = m_files.find(path);
  if (it == m_files.end()) {
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up as a failed open
    // on the next line.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "a+");
    if (f == nullptr) return false;
    it = m_files.emplace(path, OpenFile{f, 0}).first;
  }
  it->second.lastWrite = NowMs();
  const std::string text = line + "\n";
  if (std::fwrite(text.data(), 1, text.size(), it->second.file) != text.size()) {
    // A file that failed a write is opened again for the next line.
    std::fclose(it->second.file);
    m_files.erase(it);
    return false;
  }
  // Flushed line by line, so the text has left the program's buffer when the call returns.
  return std::fflush(it->second.file) == 0;
}

bool FormulaLogClass::HandleLog() {
  bool any = false;
  Item item;
  while (m_items.Pop(item)) {
    any = true;
    if (!WriteLog(item.name, item.line))
      Log_Default("FormulaLogClass::HandleLog", "策略日志写入失败 %s", item.name.c_str());
  }
  // Taken only after the loop, because WriteLog takes the same lock for each line.
  std::lock_guard guard(m_fileLock);
  const std::int64_t now = NowMs();
  for (auto it = m_files.begin(); it != m_files.end();) {
    if (now - it->second.lastWrite >= kIdleCloseMs) {
      std::fclose(it->second.file);
      it = m_files.erase(it);
    } else {
      ++it;
    }
  }
  return any;
}

void FormulaLogClass::Start() {
  if (m_thread.HasThread()) return;
  m_thread.Start(
      [this](void*) {
        // Sleeps only after a pass that found the queue empty; under load it goes straight on.
        if (!HandleLog()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
      },
      "HandleLogCallback");
}

// The thread stops first, then its leftover lines are written here, and only then are the files
// closed. In another order queued lines would be lost or files opened again.
void FormulaLogClass::CloseAll() {
  m_thread.Stop();
  HandleLog();
  std::lock_guard guard(m_fileLock);
  for (auto& [path, open] : m_files) std::fclose(open.file);
  m_files.clear();
}

size_t FormulaLogClass::OpenFileCount() const {
  std::lock_guard guard(m_fileLock);
  return m_files.size();
}

void FormulaLogClass::SetClock(Clock clock) {
  std::lock_guard guard(m_fileLock);
  m_clock = std::move(clock);
}

// Called with m_fileLock held, since SetClock swaps m_clock under it. The steady clock has no
// calendar meaning; its values serve only to measure idle time.
std::int64_t FormulaLogClass::NowMs() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FormulaLogClass& Trade_GetFormulaLog() {
  static FormulaLogClass log;
  return log;
}
