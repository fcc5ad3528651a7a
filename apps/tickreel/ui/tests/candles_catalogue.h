// The chart panes' indicator catalogue of the replay window's tests: the
// candles ("K线") alone, so no user catalogue is read.
#pragma once

#include "workspace/indicator_chooser.h"

inline IndicatorCategoryList CandlesOnlyCatalogue() {
  IndicatorCategoryList list;
  for (int k = 0; k < 6; ++k) list.push_back({k, kIndicatorCategoryNames[k], {}});
  IndicatorFileInfo kline;
  kline.name = kline.displayName = kline.modulePath = "K线";
  list[0].list = {kline};
  return list;
}
