// The settings columns a strategy's set-up record shares between the model
// rows of the trade database and the saved evaluation configurations.
#pragma once

#include <cstdint>

#include "foundation/sqlite.h"
#include "settings/strategysettings.h"

namespace tradedb {

// The settings columns of a strategy row, in the order of their values below.
constexpr const char* kSettingsColumns =
    "nCycle,hrType,emCycleType,emTradeMode,emBuyType,nBuyNum,dAddPrice,nCancelOrder,emRepeat,nRepeatNum,"
    "nMaxPosition,startTime,isSetData,tradeDate1,tradeDate2,isSetTradeTime,tradeTime1,tradeTime2,"
    "isSetFilterTime1,filterTime1,filterTime2,isSetFilterTime2,filterTime3,filterTime4,isSetFilterTime3,"
    "filterTime5,filterTime6,isCloseEveryDay,sellTime,isCloseEndDay,endCloseTime,nDevPriceRatio,"
    "nSameDirectionPosition";

inline double Seconds(std::int64_t t) { return static_cast<double>(t); }

// The 33 settings values; times as numbers, flags as 0/1, slippage in ticks.
inline SqlParams SettingsValues(const AutoTradeParam& r) {
  return {r.nCycle,         r.hrType,           r.emCycleType,        r.emTradeMode,         r.emBuyType,
          r.nBuyNum,        r.addJump,          r.nCancelOrder,       r.emRepeat,            r.nRepeatNum,
          r.nMaxPosition,   Seconds(r.startTime), int(r.isSetData),   Seconds(r.tradeDate1), Seconds(r.tradeDate2),
          int(r.isSetTradeTime), Seconds(r.tradeTime1), Seconds(r.tradeTime2), int(r.isSetFilterTime1),
          Seconds(r.filterTime1), Seconds(r.filterTime2), int(r.isSetFilterTime2), Seconds(r.filterTime3),
          Seconds(r.filterTime4), int(r.isSetFilterTime3), Seconds(r.filterTime5), Seconds(r.filterTime6),
          int(r.isCloseEveryDay), Seconds(r.sellTime), int(r.isCloseEndDay), Seconds(r.endCloseTime),
          r.nDevPriceRatio, r.nSameDirectionPosition};
}

}  // namespace tradedb
