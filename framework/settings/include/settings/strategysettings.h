// Settings of one strategy: its property file beside its module (test period,
// times, contract, cycle, parameter values) and the automatic-trading record
// of a strategy model with the user's defaults for new models.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "settings/setfiletojson.h"

// --- strategy property file ---
struct PreviewKlineCfg {
  std::string strTestDate1, strTestDate2;
  std::string strTradeTime1, strTradeTime2;
  std::string strFilterTime1, strFilterTime2, strFilterTime3, strFilterTime4, strFilterTime5,
      strFilterTime6;
  std::string strSellTime1, strSellTime2;
  std::string strCode;
  std::string strCodeName;
  int nCycle = 1;
  int emCycleType = 60;
  std::string strParam;  // parameter values joined by "/"
  std::int64_t ttStartTime = 0;
  std::int64_t ttEndTime = 0;
  double dInitMoney = 100000000.0;
  int nLockCode = 0;
  int nLockCycle = 0;
  std::string strParamName;
};
extern const SetKeyItem PreviewKlineKeyTable[];
class CPreviewKlineFileToJson : public TypedSetFileToJson<PreviewKlineCfg> {
 protected:
  bool MapToData(KeyMap& map, PreviewKlineCfg& r) override;
  bool DataToMap(KeyMap& map, PreviewKlineCfg& r) override;
};
// The property file of a module: File_ModulePropertyFile (foundation/indicators.h).
// The parameter values of strParam in order ("5/10/2.5" -> 5, 10, 2.5); none for "".
std::vector<double> PreviewKline_ParseParams(const std::string& strParam);
// The file's parameter names with their values as texts, in order, as far as
// both lists go ("SHORT1/LONG1" and "7/10" -> {SHORT1, 7}, {LONG1, 10}); none
// unless the file holds both.
std::vector<std::pair<std::string, std::string>> PreviewKline_NamedParams(const PreviewKlineCfg& cfg);

// --- automatic trading (HR_TYPE is the run-time's kind of data) ---

struct AutoTradeParam {
  std::string strCode;
  std::string strCodeName;
  std::string strPolicyModel;
  std::string strModelNo;
  std::string strModelParam;
  int nModelFlag = 0;  // owned by the strategy host
  int nCycle = 1;
  int hrType = UNKNOWN_DATA;
  int emCycleType = 60;
  int emTradeMode = 1;
  int emBuyType = 5;
  int nBuyNum = 0;
  int addJump = 0;
  double dAddPrice = 0.0;
  int nCancelOrder = 3;
  int emRepeat = 3;
  int nRepeatNum = 0;
  int nMaxPosition = 10;
  int nSameDirectionPosition = 10;
  std::int64_t startTime = 0;
  int nDevPriceRatio = 0;
  bool isSetData = false;
  std::int64_t tradeDate1 = 0, tradeDate2 = 0;
  bool isSetTradeTime = false;
  std::int64_t tradeTime1 = 0, tradeTime2 = 0;
  bool isSetFilterTime1 = false;
  std::int64_t filterTime1 = 0, filterTime2 = 0;
  bool isSetFilterTime2 = false;
  std::int64_t filterTime3 = 0, filterTime4 = 0;
  bool isSetFilterTime3 = false;
  std::int64_t filterTime5 = 0, filterTime6 = 0;
  bool isCloseEveryDay = false;
  std::int64_t sellTime = 0;
  bool isCloseEndDay = false;
  std::int64_t endCloseTime = 0;
  int emSellMode = 8;
  int nModalLongPosition = 0;
  int nModalShortPosition = 0;
  int nModalTotalPosition = 0;
  double dModalLongPositionAvgPrice = 0.0;
  double dModalShortPositionAvgPrice = 0.0;
  int nLogicLongPosition = 0;
  int nLogicShortPosition = 0;
  double dLogicLongPositionAvgPrice = 0.0;
  double dLogicShortPositionAvgPrice = 0.0;
  int nTradeFlag1 = 0, nTradeFlag2 = 0;  // owned by the trading core
  int nTradeRef1 = -1, nTradeRef2 = -1;  // owned by the trading core
  std::int64_t dataStartTime = 0;
  bool bUseTickData = false;
  std::int64_t lastOpenTime = 0;  // the model's last opening fill (not stored)
  // Owned by the model layer: the strategy's parameter values as one text
  // (kept in the model's parameter file), the cycle in seconds, the policy id.
  std::string strPolicyVar;
  int nCycleSeconds = 0;
  int nPolicyId = -1;
};
extern const SetKeyItem AutoTradeKeyTable[];
class CAutoTradeFileToJson : public TypedSetFileToJson<AutoTradeParam> {
 protected:
  bool MapToData(KeyMap& map, AutoTradeParam& r) override;
  bool DataToMap(KeyMap& map, AutoTradeParam& r) override;
};
