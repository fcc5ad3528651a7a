// The logic of the preview's side panes and run controls: the cycle check
// before a run, the parameter values the grid's spin cells change, the
// strategy-information rows for the bar under the chart's cursor, the stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The message for a cycle value that does not suit its unit (seconds 5..1000
// in steps of 5, minutes 1..120, hours 1..3, days 1); "" when it suits.
std::string CheckCycleValue(int value, int unitSeconds);

class SidePanes {
 public:
  static constexpr const char* kParamRangeMessage = "请输入0到10000000间的整数值！";

  // The parameters (name, value text) as the runner gave them.
  void SetParams(std::vector<std::pair<std::string, std::string>> params) { m_params = std::move(params); }
  const std::vector<std::pair<std::string, std::string>>& Params() const { return m_params; }
  // The value texts in parameter order.
  std::vector<std::string> Values() const;

  // The grid's value texts after a spin cell changed, in parameter order:
  // each that differs from the stored value by more than 1e-8 is stored in
  // fixed point with six decimals; one below 0 or above 10000000 stops the
  // pass and gives the range message (nothing later is looked at).
  std::string OnValuesChanged(const std::vector<std::string>& gridTexts);

  // The strategy-information rows: `fetch` gives the rows of a time. A time
  // already fetched fetches nothing; true when the rows were replaced.
  using FetchRows = std::function<std::vector<std::vector<std::string>>(std::int64_t time)>;
  bool RefreshInfo(std::int64_t time, const FetchRows& fetch);
  const std::vector<std::vector<std::string>>& InfoRows() const { return m_infoRows; }
  // The text of an information cell (row 0 the header "策略信息"); the third
  // text of the row, "" outside the rows.
  std::string InfoCellText(int row, int column) const;

  // "停止": when a run is active, `stop` runs and true (the test buttons come back).
  static bool Stop(bool running, const std::function<void()>& stop);

 private:
  std::vector<std::pair<std::string, std::string>> m_params;
  std::vector<std::vector<std::string>> m_infoRows;
  std::int64_t m_lastFetched = -1;
};

// The time line of the strategy-data pane: "时间：" and the time.
std::string SidePanes_TimeLine(std::int64_t time);
