// The back-test's progress on a terminal: one line redrawn in place from the
// runners' progress, at most ten times a second. Where the output is no
// terminal (a pipe, a file) nothing is drawn, so no control characters reach it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// "[#####...............]  25% text": `width` marks between the brackets.
std::string RenderProgressLine(long long current, long long total, const std::string& text, int width = 30);

class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;
  using Writer = std::function<void(const std::string&)>;
  // `terminal` false makes every call a no-op.
  ProgressBar(bool terminal, Writer writer);

  // Redraws when the last redraw is at least 100 ms before `now` (the first
  // call always draws).
  void Update(long long current, long long total, const std::string& text, Clock::time_point now);
  // Clears the line (only when something was drawn).
  void Finish();
  int Redraws() const { return m_redraws; }

 private:
  bool m_terminal;
  Writer m_writer;
  bool m_drawn = false;
  Clock::time_point m_last{};
  int m_redraws = 0;
};
