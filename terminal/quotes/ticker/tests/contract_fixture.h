// One variety for the ticker tests' contract service: 螺纹钢 rb on the SHFE,
// main contract rb2410 (alias rbZL), prices in steps of 0.2 (one decimal).
#pragma once

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "testing/suite_test.h"

namespace tickertest {

inline void LoadRebar(const suitetest::TempInstallDir& install) {
  CFuturesInstrumentInfo::Reset();
  File_Init(&File_TerminalDataFiles());
  install.write("update/Instrument.json", R"json({
    "SHFE": {"name": "上海商品", "instrument": {
      "rb": {"othername": "螺纹钢", "ZL": "rb2410", "valid_instrument": ["rb2410", "rb2505"], "minchange": "0.2",
             "unitworth": "10", "starttime": "21:00", "endtime": "15:00", "margin": "0.13",
             "timeremarks": "210000-230000|090000-101500|103000-113000|133000-150000"}}}
  })json");
  CFuturesInstrumentInfo::GetAndResolveGoods();
  CFuturesInstrumentInfo::CalGoodsAndExchangeData();
  CFuturesInstrumentInfo::SetGoodsReady(true);
}

}  // namespace tickertest
