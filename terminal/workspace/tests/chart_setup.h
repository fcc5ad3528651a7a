// What the chart tests and the quote-to-paint benchmark set up alike: the
// catalogue of K线, MA (MAGroup) and MAOBV, a throw-away installation with
// the built suite's contracts, trading times, colours and those two modules,
// the contract service and the strategy host over it, and mdgen's one-minute
// sample bars gathered into bars of any length.
//
// Header only; the window thread of a test or benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "workspace/indicator_chooser.h"

namespace charttest {

// A catalogue entry of the shipped module `name` (system/formula/standard/<name>.so).
inline IndicatorFileInfo ShippedEntry(int kind, const char* name, const char* display, bool isMain) {
  IndicatorFileInfo i;
  i.kind = kind;
  i.name = name;
  i.displayName = display;
  i.modulePath = std::string("system/formula/standard/") + name + ".so";
  i.compiled = true;
  i.isMain = isMain;
  return i;
}

// K线 and MA in the price window's category, MAOBV among the volume ones.
inline IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list;
  for (int k = 0; k < 6; ++k) list.push_back({k, kIndicatorCategoryNames[k], {}});
  IndicatorFileInfo kline;
  kline.name = kline.displayName = kline.modulePath = "K线";
  IndicatorFileInfo ma;
  ma.kind = 0;
  ma.name = "MAGroup";
  ma.displayName = "MA 移动平均线";
  ma.modulePath = "system/formula/standard/MAGroup.so";
  ma.compiled = true;
  IndicatorFileInfo obv = ma;
  obv.kind = 3;
  obv.name = "MAOBV";
  obv.displayName = "MAOBV 能量潮";
  obv.modulePath = "system/formula/standard/MAOBV.so";
  obv.isMain = false;
  list[0].list = {kline, ma};
  list[3].list = {obv};
  return list;
}

// A K-line chart pane object of `code` at `minutes`: K线, and with
// `indicators` MA over the candles and MAOBV in window 1; bars `barWidth` wide.
inline Json::Value ChartObject(const std::string& code, int minutes, bool indicators = true, double barWidth = 6.0) {
  Json::Value page;
  page["cycleValue"] = minutes;
  page["cycleUnit"] = 60;
  page["graphType"] = 0;
  page["chief"]["contractCode"] = code;
  const auto element = [barWidth](const char* name, int window) {
    Json::Value e;
    e["chName"] = name;
    e["numShowRect"] = window;
    e["vRectRateArry"] = "0.70|0.30";
    e["dKlineWidth"] = barWidth;
    return e;
  };
  page["chief"]["idctrArry"].append(element("K线", 0));
  if (indicators) {
    page["chief"]["idctrArry"].append(element("MA 移动平均线", 0));
    page["chief"]["idctrArry"].append(element("MAOBV 能量潮", 1));
  }
  return page;
}

// The installation `install` made ready for charts of user "u1": the built
// suite's contract, trading-time and colour files and the two modules, the
// contract service read, the strategy host started (copies below `copies`).
inline void OpenChartInstall(const suitetest::TempInstallDir& install, const suitetest::TempDir& copies) {
  namespace fs = std::filesystem;
  CFuturesInstrumentInfo::Reset();
  File_Init(&File_TerminalDataFiles());
  File_SetSystemType(0);
  File_SetLogFilePath("system/error/formula.txt");
  for (const char* f : {"update/Instrument.json", "update/OneYearGoods.json", "update/holiday.json",
                        "config/tradingtimerule.json", "config/colorScheme1.ini"}) {
    fs::create_directories(fs::path(install / f).parent_path());
    fs::copy_file(suitetest::BuiltSuiteDir() + "/" + f, install / f);
  }
  fs::create_directories(install / "system/formula/standard");
  for (const char* m : {"MAGroup", "MAOBV"})
    fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/" + m + ".so",
                  install / (std::string("system/formula/standard/") + m + ".so"));
  CFuturesInstrumentInfo::GetAndResolveGoods();
  CFuturesInstrumentInfo::CalGoodsAndExchangeData();
  CFuturesInstrumentInfo::OneYearGoodsInit();
  CFuturesInstrumentInfo::SetGoodsReady(true);
  CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
  // The process's id counter is this installation's: it takes the folder of
  // the first one it met, and a later installation in the same process
  // (after that one was removed) would get no ids, so no chart instances.
  Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
  Pm_SetModuleCopyFolder(copies.path() + "/modules");
  Pm_SetModuleAppFolder(install.path());
  Pm_Init("main", nullptr);
}

// The charts' tick and history servers: those of `servers` (for charts that
// ask for today's quotes when they load).
inline void UseChartServers(const suitetest::SuiteServer& servers) {
  File_SetTickServer("127.0.0.1", std::to_string(servers.port("tick")));
  File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(servers.port("history")));
}

// The end of OpenChartInstall: the host released, the services forgotten.
inline void CloseChartInstall() {
  Pm_Release();
  Pm_SetModuleAppFolder("");
  Pm_SetModuleCopyFolder("");
  CFuturesInstrumentInfo::Reset();
  File_SetLogFilePath("");
  File_ClearServers();
  File_Release();
}

// mdgen's one-minute bars of `source` over the sample week under the code
// `code`, gathered into bars of `minutes` (a bar starts on a multiple of its length).
inline std::vector<TickValue> SampleBars(const std::string& source, const std::string& code, int minutes = 1) {
  namespace fs = std::filesystem;
  std::vector<TickValue> out;
  const fs::path root = fs::path(suitetest::BuiltSuiteDir()) / "serverdata/www/hisdata/f/2025";
  std::vector<fs::path> days;
  for (const auto& entry : fs::directory_iterator(root)) days.push_back(entry.path());
  std::sort(days.begin(), days.end());
  const double span = 60.0 * minutes;
  for (const fs::path& day : days) {
    std::ifstream in(day / (source + "-f-" + day.filename().string() + ".dat"), std::ios::binary);
    TickValue bar;
    while (in.read(reinterpret_cast<char*>(&bar), sizeof bar)) {
      std::memset(bar.instrumentCode, 0, sizeof bar.instrumentCode);
      std::strncpy(bar.instrumentCode, code.c_str(), sizeof bar.instrumentCode - 1);
      const double start = std::floor(bar.tradeTime / span) * span;
      if (!out.empty() && out.back().tradeTime == start) {
        TickValue& b = out.back();
        b.high = std::max(b.high, bar.high);
        b.low = std::min(b.low, bar.low);
        b.close = bar.close;
        b.volume += bar.volume;
        b.interest = bar.interest;
      } else {
        bar.tradeTime = start;
        out.push_back(bar);
      }
    }
  }
  return out;
}

}  // namespace charttest
