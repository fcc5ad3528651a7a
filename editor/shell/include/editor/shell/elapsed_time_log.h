// CElapsedTimeLog: times a stretch of code; going out of scope it writes
// "\n<label> 消耗时间为：<n>ms\n" into the editor's log.
#pragma once

#include <chrono>
#include <string>

class CElapsedTimeLog {
 public:
  explicit CElapsedTimeLog(std::string label)
      : m_label(std::move(label)), m_start(std::chrono::steady_clock::now()) {}
  ~CElapsedTimeLog();
  CElapsedTimeLog(const CElapsedTimeLog&) = delete;
  CElapsedTimeLog& operator=(const CElapsedTimeLog&) = delete;

 private:
  std::string m_label;
  std::chrono::steady_clock::time_point m_start;
};
