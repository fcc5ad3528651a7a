#include "scorecard/progressbar.h"

#include <algorithm>

#include "foundation/text.h"

std::string RenderProgressLine(long long current, long long total, const std::string& text, int width) {
  if (width < 1) width = 1;
  double share = total > 0 ? static_cast<double>(current) / static_cast<double>(total) : 0.0;
  share = std::clamp(share, 0.0, 1.0);
  const int filled = static_cast<int>(share * width);
  std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
  line += Str_Format(" %3d%%", static_cast<int>(share * 100));
  if (!text.empty()) line += " " + text;
  return line;
}

ProgressBar::ProgressBar(bool terminal, Writer writer) : m_terminal(terminal), m_writer(std::move(writer)) {}

void ProgressBar::Update(long long current, long long total, const std::string& text, Clock::time_point now) {
  if (!m_terminal) return;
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
  m_drawn = false;
}
