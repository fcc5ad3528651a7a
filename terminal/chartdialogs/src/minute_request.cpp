/*
 * Holds the order of steps that prepare the minute chart and load a request into it, working only
 * through MinuteGraphHost. Setup must run once before the first Show, as it creates the indicators
 * that Show keeps and rebinds.
 */
#include "chartdialogs/minute_request.h"

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"

std::string MinuteGraph_ReadCloseLine() {
  Json::Value cfg;
  std::string dir = File_GetInstallDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The object test comes first because jsoncpp does not allow a lookup by key on other value
  // kinds such as an array. Any failure gives an empty text, which callers take as no close line.
  if (!Json_ReadFile(dir + "config/SysCfg.json", cfg) || !cfg.isObject() || !cfg["strClose"].isString()) return {};
  return cfg["strClose"].asString();
}

void MinuteGraph_Setup(MinuteGraphHost& host, const std::string& closeLine) {
  host.SetMinuteChart();
  host.ChangeCycle(1, 60);
  host.ChangeContract(kMinuteDefaultContract);
  host.CreateChiefIndicator("K线", kMinuteDefaultContract);
  host.ChangeCycle(1, 60);
  host.CreateChiefIndicator("SP 日内均价线", kMinuteDefaultContract);
  if (!closeLine.empty()) host.CreateChiefIndicator(closeLine, kMinuteDefaultContract);
  host.ChangeCycle(1, 60);
}

void MinuteGraph_Show(MinuteGraphHost& host, const ChartMinuteRequest& request, int shownBefore,
                      const std::string& closeLine) {
  if (shownBefore > 0) {
    host.SetContractCode(request.contractCode);
    const std::vector<std::string> names = host.MinuteIndicatorNames();
    bool removed = false;
    // Runs from the end so that a removal does not shift the indexes still to come: with "K线", A
    // and B, index 2 goes first, then 1, and 0 stays.
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      if (name == "K线" || name == "SP 日内均价线" || (!closeLine.empty() && name == closeLine)) continue;
      host.ReleaseMinuteIndicator(i);
      removed = true;
    }
    if (removed) {
      if (!closeLine.empty()) host.CreateChiefIndicator(closeLine, request.contractCode);
      host.ChangeCycle(1, 60);
    }
  }
  host.SetChosenRange(request.start, request.end);
  host.ClearData();
  host.RebindMinuteIndicators(request.start - kMinuteTradeTimeLead, request.contractCode);
  host.TakeContract(request.contractCode);
  // Comes last because it calculates with the contract and bindings set just above.
  host.Recompute(request.start + kMinuteRecomputeSpan, kMinuteRecomputeBars);
}
