// What the evaluation window decides without a widget: the last-used
// settings file "EvaluationConfig.json", which strategy a list button acts
// on, the strategy list's rows and the sub-chart indicator's colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AutoTradeParam;
struct IndicatorInfo;

// The capital the window starts with before the file is read.
inline constexpr std::int64_t kScorecardDefaultCapital = 1000000;

// The last-used capital and dates ("%04d%02d%02d" texts).
struct EvaluationConfig {
  std::int64_t nInitCapital = kScorecardDefaultCapital;
  std::string strStartTime;
  std::string strEndTime;
};
// Reads the file: nothing when it is missing or does not parse (the window
// keeps its defaults; `problem` says why when the file is there but unusable).
std::optional<EvaluationConfig> Scorecard_ReadEvaluationConfig(const std::string& path, std::string* problem = nullptr);
// Writes the file whole (a temporary file renamed into place); false when it
// could not be written.
bool Scorecard_WriteEvaluationConfig(const std::string& path, const EvaluationConfig& config);
// A date text of the file as a time: "%04d%02d%02d", exactly eight
// characters, else 0.
std::int64_t Scorecard_ConfigDate(const std::string& text);

// The strategy a list button (删除, 生效, 无效) acts on.
struct ScorecardSelection {
  int row = -1;           // the list row (1 = the first strategy), -1 none
  bool askToSelect = false;  // several strategies and no focus: "请选择策略列表！"
};
// `focusRow` the list's focus row (-1 none, 0 the header), `strategies` the listed ones.
ScorecardSelection Scorecard_SelectStrategy(int focusRow, int strategies);
inline constexpr const char* kScorecardSelectText = "请选择策略列表！";
inline constexpr const char* kScorecardTipCaption = "温馨提示";

// The strategy list's header and one row's texts.
extern const std::vector<std::string> kScorecardPolicyColumns;
std::vector<std::string> Scorecard_PolicyRow(int number, const AutoTradeParam& param);
// The unit word of a cycle type: 秒, 分钟, 小时, 日 ("" for another).
std::string Scorecard_CycleUnit(int cycleType);
// A cell's text colour (0xRRGGBB): "买" red, "卖" blue, else black.
std::uint32_t Scorecard_CellColour(const std::string& text);

// Colours the lines of a strategy's sub-chart indicator; nothing for null.
void SetSubChartColors(IndicatorInfo* info);
