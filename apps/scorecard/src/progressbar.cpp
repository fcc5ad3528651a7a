/*
 * Turns a count and a total into a text bar and decides when it is written. On a terminal one row
 * is redrawn in place and Finish erases it; elsewhere separate lines are appended, less often. The
 * caller passes the time in, which lets the pacing be tested without waiting.
 */
#include "scorecard/progressbar.h"

#include <algorithm>

#include "foundation/text.h"

namespace {

// A total of 0 gives 0, and 30 of 20 gives 1. The clamp keeps the filled and empty parts of the
// bar from getting a negative length.
double Share(long long current, long long total) {
  const double share = total > 0 ? static_cast<double>(current) / static_cast<double>(total) : 0.0;
  return std::clamp(share, 0.0, 1.0);
}

}  // namespace

std::string RenderProgressLine(long long current, long long total, const std::string& text, int width) {
  if (width < 1) width = 1;
  const double share = Share(current, total);
  const int filled = static_cast<int>(share * width);
  std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
  line += Str_Format(" %3d%%", static_cast<int>(share * 100));
  if (!text.empty()) line += " " + text;
  return line;
}

ProgressBar::ProgressBar(bool terminal, Writer writer) : m_terminal(terminal), m_writer(std::move(writer)) {}

void ProgressBar::Update(long long current, long long total, const std::string& text, Clock::time_point now) {
  if (!m_terminal) {
    if (!m_started) {
      m_started = true;
      m_last = now;
      return;
    }
    const int percent = static_cast<int>(Share(current, total) * 100);
    if (now - m_last < kLineInterval || percent == m_linePercent) return;
    m_last = now;
    m_linePercent = percent;
    ++m_redraws;
    m_writer(RenderProgressLine(current, total, text) + "\n");
    return;
  }
  if (m_drawn && now - m_last < std::chrono::milliseconds(100)) return;
  m_last = now;
  m_drawn = true;
  ++m_redraws;
  // Carriage return, the line, then erase what a longer earlier line left.
  m_writer("\r" + RenderProgressLine(current, total, text) + "\x1b[K");
}

void ProgressBar::Finish() {
  if (!m_terminal || !m_drawn) return;
  m_writer("\r\x1b[K");
  // Lets the next Update draw at once, without the 100 ms wait.
  m_drawn = false;
}
