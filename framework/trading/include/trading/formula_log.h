// Strategy log files: the lines a running strategy writes to a file it
// names. In the live environments the lines are queued and the writer thread
// "HandleLogCallback" appends them; in history playback the caller writes at
// once. Both go through one open-file map under one lock.
//
// Every file lies in "system/error/FormulaLog/" of the installation folder:
// a name chosen by a strategy keeps only its last part ("sub/a.log",
// "../a.log" and "/tmp/a.log" all write FormulaLog/a.log), so no strategy can
// write outside that folder. Files are UTF-8 text, each line followed by
// "\n". A file that saw no line for kIdleCloseMs is closed by the writer's
// next pass and opened again by its next line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "foundation/loopthread.h"
#include "tradeapi/queue.h"

class FormulaLogClass {
 public:
  using Clock = std::function<std::int64_t()>;  // steady milliseconds
  static constexpr std::int64_t kIdleCloseMs = 60000;

  FormulaLogClass();
  ~FormulaLogClass();
  FormulaLogClass(const FormulaLogClass&) = delete;
  FormulaLogClass& operator=(const FormulaLogClass&) = delete;

  // The file a strategy's name stands for: the folder plus the name's last
  // part ('/' and '\' both separate); "" when no usable part is left ("",
  // ".", "..", a name ending in a separator).
  static std::string LogPath(const std::string& name);

  // Queues a line for the writer thread (any thread).
  void PushLog(const std::string& name, const std::string& line);
  // Appends the line now; false when the file cannot be opened or the line
  // was not written whole (the line is dropped; the next one tries again).
  bool WriteLog(const std::string& name, const std::string& line);
  // One pass of the writer: every queued line in queue order, then files
  // idle for kIdleCloseMs are closed. False when the queue was empty.
  bool HandleLog();

  // Starts the writer thread "HandleLogCallback".
  void Start();
  // Stops the writer (after writing what is queued) and closes every file.
  void CloseAll();

  size_t OpenFileCount() const;
  size_t QueuedCount() const { return m_items.Size(); }
  void SetClock(Clock clock);

 private:
  struct Item {
    std::string name;
    std::string line;
  };
  struct OpenFile {
    std::FILE* file = nullptr;
    std::int64_t lastWrite = 0;
  };
  std::int64_t NowMs() const;
  bool WriteLocked(const std::string& path, const std::string& line);

  TwoLevelQueue<Item> m_items;
  mutable std::mutex m_fileLock;  // the open files and the clock
  std::map<std::string, OpenFile> m_files;
  Clock m_clock;
  LoopThreadClass m_thread;
};

// The process-wide strategy log writer.
FormulaLogClass& Trade_GetFormulaLog();
