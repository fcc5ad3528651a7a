// The minute chart dialog's steps without a window: what it asks of its chart
// pane at set-up and for each "MINUTE" request (a bar's span and contract),
// through MinuteGraphHost, which the dialog implements over its pane and
// tests implement by recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_control.h"

// The calls the minute steps make on the embedded pane and the strategy host.
class MinuteGraphHost {
 public:
  virtual ~MinuteGraphHost() = default;
  virtual void SetMinuteChart() = 0;                     // chart type 1, playback cursor reset
  virtual void ChangeCycle(int value, int unit) = 0;
  virtual void ChangeContract(const std::string& code) = 0;
  virtual void SetContractCode(const std::string& code) = 0;  // the code only, nothing reloaded
  virtual void CreateChiefIndicator(const std::string& name, const std::string& code) = 0;  // history mode 1
  virtual std::vector<std::string> MinuteIndicatorNames() = 0;  // the minute list's names, in order
  virtual void ReleaseMinuteIndicator(int index) = 0;           // released and taken off the list
  virtual void SetChosenRange(std::int64_t start, std::int64_t end) = 0;
  virtual void ClearData() = 0;                                 // computed data of the pane's indicators
  // Binds the minute list to `code` at one minute and loads the minute
  // chart's trading-time ranges for `time`.
  virtual void RebindMinuteIndicators(std::int64_t time, const std::string& code) = 0;
  virtual void TakeContract(const std::string& code) = 0;      // description, names, decimals; source 1; cursor reset
  virtual void Recompute(std::int64_t until, int maxBars) = 0;  // indicators over history up to `until`
};

inline constexpr const char* kMinuteDefaultContract = "rbZL";
inline constexpr std::int64_t kMinuteTradeTimeLead = 86400;    // trading times from the day before
inline constexpr std::int64_t kMinuteRecomputeSpan = 100800;   // 28 hours after the bar's start
inline constexpr int kMinuteRecomputeBars = 1000;

// "strClose" of config/SysCfg.json under the installation folder; "" when the
// file is missing, does not parse or holds no text there. Window thread.
std::string MinuteGraph_ReadCloseLine();
// Set-up of a new dialog's pane: minute chart, 1 minute, "rbZL", "K线",
// "SP 日内均价线" and the close line `closeLine` names (none when empty).
void MinuteGraph_Setup(MinuteGraphHost& host, const std::string& closeLine);
// Shows one request: from the second on (`shownBefore` > 0) the minute list
// loses every indicator outside the fixed set (then the close line is made
// again when one went); then the chosen range, cleared data, trading times
// from start - 1 day, the contract, and a recomputation up to start + 28 hours.
void MinuteGraph_Show(MinuteGraphHost& host, const ChartMinuteRequest& request, int shownBefore,
                      const std::string& closeLine);
