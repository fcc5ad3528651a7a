#include "settings/strategysettings.h"

#include <cstdlib>

#include "foundation/text.h"

namespace {

// Rows of one kind and the default of every row.
#define TEXT_ROW(k) {k, SET_KEY_TEXT, ""}
#define INT_ROW(k) {k, SET_KEY_INT, "0"}

}  // namespace

const SetKeyItem PreviewKlineKeyTable[] = {
    TEXT_ROW("strTestDate1"),   TEXT_ROW("strTestDate2"),   TEXT_ROW("strTradeTime1"),
    TEXT_ROW("strTradeTime2"),  TEXT_ROW("strFilterTime1"), TEXT_ROW("strFilterTime2"),
    TEXT_ROW("strFilterTime3"), TEXT_ROW("strFilterTime4"), TEXT_ROW("strFilterTime5"),
    TEXT_ROW("strFilterTime6"), TEXT_ROW("strSellTime1"),   TEXT_ROW("strSellTime2"),
    TEXT_ROW("strCode"),        TEXT_ROW("strCodeName"),    INT_ROW("nCycle"),
    INT_ROW("emCycleType"),     TEXT_ROW("strParam"),       INT_ROW("ttEndTime"),
    INT_ROW("ttStartTime"),     {"dInitMoney", SET_KEY_DOUBLE, "0"},
    INT_ROW("nLockCode"),       INT_ROW("nLockCycle"),      TEXT_ROW("strParamName"),
    {"", SET_KEY_END, ""},
};

namespace {

struct TextField {
  const char* key;
  std::string PreviewKlineCfg::*field;
};
const TextField kPreviewTexts[] = {
    {"strTestDate1", &PreviewKlineCfg::strTestDate1},     {"strTestDate2", &PreviewKlineCfg::strTestDate2},
    {"strTradeTime1", &PreviewKlineCfg::strTradeTime1},   {"strTradeTime2", &PreviewKlineCfg::strTradeTime2},
    {"strFilterTime1", &PreviewKlineCfg::strFilterTime1}, {"strFilterTime2", &PreviewKlineCfg::strFilterTime2},
    {"strFilterTime3", &PreviewKlineCfg::strFilterTime3}, {"strFilterTime4", &PreviewKlineCfg::strFilterTime4},
    {"strFilterTime5", &PreviewKlineCfg::strFilterTime5}, {"strFilterTime6", &PreviewKlineCfg::strFilterTime6},
    {"strSellTime1", &PreviewKlineCfg::strSellTime1},     {"strSellTime2", &PreviewKlineCfg::strSellTime2},
    {"strCode", &PreviewKlineCfg::strCode},               {"strCodeName", &PreviewKlineCfg::strCodeName},
    {"strParam", &PreviewKlineCfg::strParam},             {"strParamName", &PreviewKlineCfg::strParamName},
};

}  // namespace

bool CPreviewKlineFileToJson::MapToData(KeyMap& map, PreviewKlineCfg& r) {
  for (const auto& t : kPreviewTexts) r.*t.field = Value(map, t.key);
  r.nCycle = IntValue(map, "nCycle");
  r.emCycleType = IntValue(map, "emCycleType");
  r.nLockCode = IntValue(map, "nLockCode");
  r.nLockCycle = IntValue(map, "nLockCycle");
  r.ttEndTime = Int64Value(map, "ttEndTime");
  r.ttStartTime = Int64Value(map, "ttStartTime");
  r.dInitMoney = DoubleValue(map, "dInitMoney");
  return true;
}

bool CPreviewKlineFileToJson::DataToMap(KeyMap& map, PreviewKlineCfg& r) {
  for (const auto& t : kPreviewTexts) Value(map, t.key) = r.*t.field;
  SetInt(map, "nCycle", r.nCycle);
  SetInt(map, "emCycleType", r.emCycleType);
  SetInt(map, "nLockCode", r.nLockCode);
  SetInt(map, "nLockCycle", r.nLockCycle);
  SetInt(map, "ttEndTime", r.ttEndTime);
  SetInt(map, "ttStartTime", r.ttStartTime);
  SetDouble(map, "dInitMoney", r.dInitMoney);
  return true;
}

std::vector<double> PreviewKline_ParseParams(const std::string& strParam) {
  std::vector<double> values;
  if (strParam.empty()) return values;
  std::vector<std::string> pieces;
  Str_Split("/", strParam, pieces);
  for (const auto& p : pieces) values.push_back(std::strtod(p.c_str(), nullptr));
  return values;
}

std::vector<std::pair<std::string, std::string>> PreviewKline_NamedParams(const PreviewKlineCfg& cfg) {
  std::vector<std::pair<std::string, std::string>> params;
  if (cfg.strParam.empty() || cfg.strParamName.empty()) return params;
  std::vector<std::string> values, names;
  Str_Split("/", cfg.strParam, values);
  Str_Split("/", cfg.strParamName, names);
  for (std::size_t i = 0; i < values.size() && i < names.size(); ++i) params.emplace_back(names[i], values[i]);
  return params;
}

const SetKeyItem AutoTradeKeyTable[] = {
    INT_ROW("emTradeMode"),     INT_ROW("emBuyType"),       INT_ROW("nBuyNum"),
    {"dAddPrice", SET_KEY_DOUBLE, "0"},                     {"addJump", SET_KEY_DOUBLE, "0"},
    INT_ROW("nCancelOrder"),    INT_ROW("emRepeat"),        INT_ROW("nRepeatNum"),
    INT_ROW("nMaxPosition"),    INT_ROW("nSameDirectionPosition"),
    INT_ROW("startTime"),       INT_ROW("nDevPriceRatio"),  INT_ROW("tradeDate1"),
    INT_ROW("tradeDate2"),      INT_ROW("tradeTime1"),      INT_ROW("tradeTime2"),
    INT_ROW("filterTime1"),     INT_ROW("filterTime2"),     INT_ROW("filterTime3"),
    INT_ROW("filterTime4"),     INT_ROW("filterTime5"),     INT_ROW("filterTime6"),
    INT_ROW("sellTime"),        INT_ROW("emSellMode"),      INT_ROW("isSetData"),
    INT_ROW("isSetTradeTime"),  INT_ROW("isSetFilterTime1"), INT_ROW("isSetFilterTime2"),
    INT_ROW("isSetFilterTime3"), INT_ROW("isCloseEveryDay"), INT_ROW("isCloseEndDay"),
    INT_ROW("endCloseTime"),    INT_ROW("dataStartTime"),   INT_ROW("bUseTickData"),
    {"", SET_KEY_END, ""},
};

namespace {

struct IntField {
  const char* key;
  int AutoTradeParam::*field;
};
const IntField kAutoInts[] = {
    {"emTradeMode", &AutoTradeParam::emTradeMode},
    {"emBuyType", &AutoTradeParam::emBuyType},
    {"nBuyNum", &AutoTradeParam::nBuyNum},
    {"nCancelOrder", &AutoTradeParam::nCancelOrder},
    {"emRepeat", &AutoTradeParam::emRepeat},
    {"nRepeatNum", &AutoTradeParam::nRepeatNum},
    {"nMaxPosition", &AutoTradeParam::nMaxPosition},
    {"nSameDirectionPosition", &AutoTradeParam::nSameDirectionPosition},
    {"nDevPriceRatio", &AutoTradeParam::nDevPriceRatio},
    {"emSellMode", &AutoTradeParam::emSellMode},
};

struct Int64Field {
  const char* key;
  std::int64_t AutoTradeParam::*field;
};
const Int64Field kAutoInt64s[] = {
    {"startTime", &AutoTradeParam::startTime},
    {"tradeDate1", &AutoTradeParam::tradeDate1},
    {"tradeDate2", &AutoTradeParam::tradeDate2},
    {"tradeTime1", &AutoTradeParam::tradeTime1},
    {"tradeTime2", &AutoTradeParam::tradeTime2},
    {"filterTime1", &AutoTradeParam::filterTime1},
    {"filterTime2", &AutoTradeParam::filterTime2},
    {"filterTime3", &AutoTradeParam::filterTime3},
    {"filterTime4", &AutoTradeParam::filterTime4},
    {"filterTime5", &AutoTradeParam::filterTime5},
    {"filterTime6", &AutoTradeParam::filterTime6},
    {"sellTime", &AutoTradeParam::sellTime},
    {"endCloseTime", &AutoTradeParam::endCloseTime},
    {"dataStartTime", &AutoTradeParam::dataStartTime},
};

struct FlagField {
  const char* key;
  bool AutoTradeParam::*field;
};
const FlagField kAutoFlags[] = {
    {"isSetData", &AutoTradeParam::isSetData},
    {"isSetTradeTime", &AutoTradeParam::isSetTradeTime},
    {"isSetFilterTime1", &AutoTradeParam::isSetFilterTime1},
    {"isSetFilterTime2", &AutoTradeParam::isSetFilterTime2},
    {"isSetFilterTime3", &AutoTradeParam::isSetFilterTime3},
    {"isCloseEveryDay", &AutoTradeParam::isCloseEveryDay},
    {"isCloseEndDay", &AutoTradeParam::isCloseEndDay},
    {"bUseTickData", &AutoTradeParam::bUseTickData},
};

}  // namespace

bool CAutoTradeFileToJson::MapToData(KeyMap& map, AutoTradeParam& r) {
  for (const auto& f : kAutoInts) r.*f.field = IntValue(map, f.key);
  for (const auto& f : kAutoInt64s) r.*f.field = Int64Value(map, f.key);
  for (const auto& f : kAutoFlags) r.*f.field = IntValue(map, f.key) != 0;
  r.addJump = static_cast<int>(DoubleValue(map, "addJump"));
  r.dAddPrice = DoubleValue(map, "dAddPrice");
  return true;
}

bool CAutoTradeFileToJson::DataToMap(KeyMap& map, AutoTradeParam& r) {
  for (const auto& f : kAutoInts) SetInt(map, f.key, r.*f.field);
  // All 64-bit times are written whole (startTime too: it keys the model in the trade database).
  for (const auto& f : kAutoInt64s) SetInt(map, f.key, r.*f.field);
  for (const auto& f : kAutoFlags) SetInt(map, f.key, (r.*f.field) ? 1 : 0);
  SetInt(map, "addJump", r.addJump);
  SetDouble(map, "dAddPrice", r.dAddPrice);
  return true;
}
