// The commands' progress on standard error. On a terminal: one line redrawn
// in place, at most ten times a second. Elsewhere (a pipe, a file, a CI log,
// a window that wraps the command): plain lines without control characters,
// one when the whole percentage has moved and at most one every five
// seconds, none in a run's first five seconds.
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
  // The shortest time between two lines where the output is no terminal.
  static constexpr std::chrono::seconds kLineInterval{5};

  // `terminal` chooses the redrawn line or the plain lines.
  ProgressBar(bool terminal, Writer writer);

  // On a terminal, redraws when the last redraw is at least 100 ms before
  // `now` (the first call always draws). Elsewhere the first call starts the
  // clock; a line is written once kLineInterval has passed since the start or
  // the last line and the whole percentage differs from the last line's.
  void Update(long long current, long long total, const std::string& text, Clock::time_point now);
  // Clears the terminal's line (only when something was drawn).
  void Finish();
  int Redraws() const { return m_redraws; }

 private:
  bool m_terminal;
  Writer m_writer;
  bool m_drawn = false;
  Clock::time_point m_last{};
  int m_redraws = 0;
  bool m_started = false;
  int m_linePercent = -1;  // the percentage of the last plain line
};
