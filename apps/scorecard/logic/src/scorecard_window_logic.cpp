/*
 * Holds the window's decisions that need no window: reading and writing the evaluation settings,
 * choosing the strategy a command applies to, the texts and colours of the list, and the
 * sub-chart's line styles. Apart from the settings file and the indicator passed in, the functions
 * change no state.
 */
#include "scorecard/logic/scorecard_window_logic.h"

#include <json/value.h>

#include <cstring>

#include "formula/public.h"
#include "foundation/jsonconfig.h"
#include "foundation/timeutil.h"
#include "settings/strategysettings.h"

namespace {
// Red is the low byte here, the reverse of Scorecard_CellColour: Rgb(220, 220, 10) is 0x0ADCDC.
constexpr long Rgb(int r, int g, int b) { return static_cast<long>(r | (g << 8) | (b << 16)); }
}  // namespace

// Same order and count as the values built by Scorecard_PolicyRow; change both together.
const std::vector<std::string> kScorecardPolicyColumns = {"序号", "合约", "名称", "策略名", "仓位",
                                                          "周期", "状况", "评测数据", "评测方式", "启动时间"};

std::optional<EvaluationConfig> Scorecard_ReadEvaluationConfig(const std::string& path, std::string* problem) {
  Json::Value root;
  if (!Json_ReadFile(path, root)) {
    if (problem) *problem = path + " 无法读取";
    return std::nullopt;
  }
  // Needed before the lookups below, since JsonCpp allows access by key only on an object or null.
  if (!root.isObject()) {
    if (problem) *problem = path + " 不是JSON对象";
    return std::nullopt;
  }
  EvaluationConfig config;
  // A field that is missing or of another type keeps its default and is not reported as a problem.
  if (root["nInitCapital"].isIntegral()) config.nInitCapital = root["nInitCapital"].asInt();
  if (root["strStartTime"].isString()) config.strStartTime = root["strStartTime"].asString();
  if (root["strEndTime"].isString()) config.strEndTime = root["strEndTime"].asString();
  return config;
}

bool Scorecard_WriteEvaluationConfig(const std::string& path, const EvaluationConfig& config) {
  // Built anew, not merged with what the file holds, so only these three keys are written.
  Json::Value root(Json::objectValue);
  root["nInitCapital"] = static_cast<Json::Int64>(config.nInitCapital);
  root["strStartTime"] = config.strStartTime;
  root["strEndTime"] = config.strEndTime;
  return Json_WriteFile(path, root);
}

std::int64_t Scorecard_ConfigDate(const std::string& text) {
  // Only the length is checked here; empty text, for one, gives 0.
  if (text.size() != 8) return 0;
  return Time_StringToTime(text, 4);
}

// A valid focus row wins. Without one, a single strategy is taken by itself, and several give -1
// with the flag set: (2, 3) gives row 2, (0, 1) gives row 1, (0, 3) gives -1.
ScorecardSelection Scorecard_SelectStrategy(int focusRow, int strategies) {
  if (focusRow >= 1 && focusRow <= strategies) return {focusRow, false};
  if (strategies == 1) return {1, false};
  if (strategies == 0) return {};
  return {-1, true};
}

// The type is the unit's length in seconds; other values have no unit text.
std::string Scorecard_CycleUnit(int cycleType) {
  switch (cycleType) {
    case 1: return "秒";
    case 60: return "分钟";
    case 3600: return "小时";
    case 86400: return "日";
    default: return "";
  }
}

// A cycle of 5 with type 60 reads "5 分钟"; an unknown type leaves the number and a trailing space.
// A start time of 0 counts as not started.
std::vector<std::string> Scorecard_PolicyRow(int number, const AutoTradeParam& p) {
  return {std::to_string(number),
          p.strCode,
          p.strCodeName,
          p.strPolicyModel,
          std::to_string(p.nBuyNum),
          std::to_string(p.nCycle) + " " + Scorecard_CycleUnit(p.emCycleType),
          p.emTradeMode == 1 ? "全自动" : "无效",
          "无",
          "无",
          p.startTime == 0 ? "无" : Time_TimeToString(p.startTime, 0)};
}

std::uint32_t Scorecard_CellColour(const std::string& text) {
  if (text == "买") return 0xFF0000;
  if (text == "卖") return 0x0000FF;
  return 0x000000;
}

void SetSubChartColors(IndicatorInfo* info) {
  if (!info) return;
  // Capped at 5, the size of kPlain, and used as the bound for each access below.
  const int lines = info->nArryTargetSize < 5 ? info->nArryTargetSize : 5;
  static constexpr long kPlain[5] = {Rgb(231, 231, 231), Rgb(220, 220, 10), Rgb(255, 0, 255), Rgb(0, 240, 0),
                                     Rgb(120, 120, 120)};
  // The plain colours go on first; the named indicators then override some of them, so this order
  // matters.
  for (int i = 0; i < lines; ++i) info->arryTarget[i].lcolor = kPlain[i];
  if (std::strcmp(info->name, "MACD") == 0) {
    if (lines > 2) {
      info->arryTarget[2].lcolor = -1;
      info->arryTarget[2].targetStyle = DRAW_CURVE;
      info->arryTarget[2].lstyle = LINE_TYPE_THIN_COLUMN;
    }
    if (lines > 3) info->arryTarget[3].lcolor = Rgb(100, 100, 100);
  } else if (std::strcmp(info->name, "Vol") == 0) {
    // Only the style changes; the line keeps its plain colour.
    if (lines > 0) info->arryTarget[0].lstyle = LINE_TYPE_COARSE_COLUMN1;
  }
}
