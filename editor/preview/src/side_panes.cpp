/*
 * Checks the cycle and parameter values that are typed in, and keeps the rows behind an info grid.
 * Values hands the parameters out as text and OnValuesChanged takes edits back, while RefreshInfo
 * fetches the rows that InfoCellText reads. Both checks answer with an empty text when the input
 * is accepted and with the message to show otherwise.
 */
#include "preview/side_panes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/timeutil.h"

// A value of 12 is refused for seconds, as it is no multiple of 5, but accepted for minutes. A
// unit not listed here passes unchecked.
std::string CheckCycleValue(int value, int unitSeconds) {
  switch (unitSeconds) {
    case 1:
      if (value >= 5 && value <= 1000 && value % 5 == 0) return "";
      return "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！";
    case 60:
      if (value >= 1 && value <= 120) return "";
      return "K线周期以分钟为单位，请输入1到120间的整数值！";
    case 3600:
      if (value >= 1 && value <= 3) return "";
      return "K线周期以时为单位，请输入1到3间的整数值！";
    case 86400:
      if (value == 1) return "";
      return "K线周期以日为单位，请输入1！";
    default: return "";
  }
}

std::vector<std::string> SidePanes::Values() const {
  std::vector<std::string> out;
  for (const auto& p : m_params) out.push_back(p.second);
  return out;
}

std::string SidePanes::OnValuesChanged(const std::vector<std::string>& gridTexts) {
  // Stops at the shorter list. Values are stored as they are reached, so a refusal keeps the edits
  // before it and leaves the later ones unread.
  for (std::size_t k = 0; k < m_params.size() && k < gridTexts.size(); ++k) {
    const double shown = std::atof(gridTexts[k].c_str());
    const double stored = std::atof(m_params[k].second.c_str());
    // An unchanged number keeps its stored text: "5" stays "5" instead of becoming "5.000000".
    if (std::fabs(shown - stored) <= 1e-8) continue;
    if (shown < 0 || shown > 10000000) return kParamRangeMessage;
    char text[64];
    std::snprintf(text, sizeof text, "%f", shown);
    m_params[k].second = text;
  }
  return "";
}

bool SidePanes::RefreshInfo(std::int64_t time, const FetchRows& fetch) {
  // The same time is not fetched twice in a row, even when the first fetch brought no rows.
  if (time == m_lastFetched) return false;
  m_infoRows = fetch ? fetch(time) : std::vector<std::vector<std::string>>{};
  m_lastFetched = time;
  return true;
}

std::string SidePanes::InfoCellText(int row, int column) const {
  if (row == 0) return "策略信息";
  const std::size_t r = static_cast<std::size_t>(row - 1);
  if (row < 1 || r >= m_infoRows.size() || m_infoRows.empty()) return "";
  if (column < 0 || static_cast<std::size_t>(column) >= m_infoRows.front().size()) return "";
  return m_infoRows[r].size() > 2 ? m_infoRows[r][2] : std::string();
}

// Tells whether there was a run to stop; the callback may be unset.
bool SidePanes::Stop(bool running, const std::function<void()>& stop) {
  if (!running) return false;
  if (stop) stop();
  return true;
}

std::string SidePanes_TimeLine(std::int64_t time) { return "时间：" + Time_TimeToString(time, 0); }
