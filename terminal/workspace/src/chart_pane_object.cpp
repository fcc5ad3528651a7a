/*
 * Carries a chart pane between its page JSON and the CStockGraph that is drawn. Writing stores
 * cycle, flags, contract and the indicators of one chart type. Reading is split in steps: the
 * plain state first, then current contract details laid over it, and last the indicators, which
 * are built through a maker and a binder handed in by the caller. The chart type selects both the
 * indicator list and the JSON key. The returned vectors hold plain pointers from the maker, and
 * nothing here frees them.
 */
#include "workspace/chart_pane_object.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "json_read.h"

using namespace workspace_json;

namespace {

// Types 0 and 2 share one list; only the minute chart has a list of its own.
const std::vector<IndicatorInfo*>& ListOfType(const CStockGraph& graph, int graphType) {
  return graphType == 1 ? graph.m_instr.arryIndicatorMinute : graph.m_instr.arryIndicator;
}

// Null stands for an unknown type, and both callers test for it before using the key. The tick
// chart has its own key although it shares the list of type 0, so one page can hold both arrays
// side by side.
const char* ArrayKeyOfType(int graphType) {
  switch (graphType) {
    case 0: return "idctrArry";
    case 1: return "idctrArryMinute";
    case 2: return "idctrArryTick";
    default: return nullptr;
  }
}

}  // namespace

// Rates 0.7 and 0.3 become 0.70|0.30. Digits past the second decimal do not survive a save and a
// load.
std::string ChartPaneObject_RatesText(const std::vector<double>& rates) {
  std::string text;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    char piece[48];
    std::snprintf(piece, sizeof piece, "%.2f", rates[i]);
    if (i) text += '|';
    text += piece;
  }
  return text;
}

// Empty text gives no rates at all, but an empty piece between two bars gives 0, which is what
// strtod returns for text without a number: 0.70||0.30 is read as 0.7, 0 and 0.3.
std::vector<double> ChartPaneObject_ParseRates(const std::string& text) {
  std::vector<double> rates;
  if (text.empty()) return rates;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    // For the last piece bar is npos, so the length is far too large; substr cuts it at the end of
    // the text.
    rates.push_back(std::strtod(text.substr(start, bar - start).c_str(), nullptr));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return rates;
}

// The K线 element has neither arryPar nor arryTarget. LoadIndicators then leaves the parameters and
// lines of the made instance as they are.
Json::Value ChartPaneObject_DefaultKline(const std::string& code) {
  Json::Value page(Json::objectValue);
  page["cycleValue"] = 1;
  page["cycleUnit"] = 60;
  page["graphType"] = 0;
  page["showQuotation"] = false;
  page["LinkWnd"] = false;
  page["chief"]["contractCode"] = code;
  Json::Value kline(Json::objectValue);
  kline["chName"] = "K线";
  kline["name"] = "K线";
  kline["numShowRect"] = 0;
  page["chief"]["idctrArry"].append(kline);
  return page;
}

// arryPar and arryTarget appear only with their first append, so an indicator without parameters
// or lines lacks the key instead of holding an empty array.
Json::Value ChartPaneObject_IndicatorObject(const IndicatorInfo& indicator) {
  Json::Value o(Json::objectValue);
  o["chName"] = indicator.chName;
  o["name"] = indicator.name;
  o["numShowRect"] = indicator.numShowRect;
  o["paramName"] = indicator.paramName;
  o["unitCycle"] = indicator.unitCycle;
  o["valCycle"] = indicator.valCycle;
  for (int j = 0; j < indicator.nArryParSize; ++j) {
    Json::Value p;
    p["name"] = indicator.arryPar[j].name;
    p["par"] = indicator.arryPar[j].par;
    o["arryPar"].append(p);
  }
  for (int j = 0; j < indicator.nArryTargetSize; ++j) {
    const IndicatorProperty& t = indicator.arryTarget[j];
    Json::Value l;
    l["KColorDown"] = static_cast<Json::Int64>(t.KColorDown);
    l["kColorUp"] = static_cast<Json::Int64>(t.kColorUp);
    l["lcolor"] = static_cast<Json::Int64>(t.lcolor);
    l["lstyle"] = static_cast<int>(t.lstyle);
    l["lwidth"] = t.lwidth;
    l["targetStyle"] = static_cast<int>(t.targetStyle);
    l["name"] = t.name;
    o["arryTarget"].append(l);
  }
  return o;
}

// Changes the page in place, so keys not set here survive, among them the indicator arrays of the
// other chart types. A page or chief of another JSON kind is replaced first, because jsoncpp
// refuses member access on a number, a text or an array.
void ChartPaneObject_Write(Json::Value& page, const CStockGraph& graph, int graphType) {
  if (!page.isObject()) page = Json::Value(Json::objectValue);
  page["cycleValue"] = graph.m_nCycleValue;
  page["cycleUnit"] = graph.m_nCycleUnit;
  page["graphType"] = graphType;
  page["showQuotation"] = graph.m_bShowQuotation;
  page["LinkWnd"] = graph.m_bLinkWnd;
  Json::Value& chief = page["chief"];
  if (!chief.isObject()) chief = Json::Value(Json::objectValue);
  const ChartInstrument& in = graph.m_instr;
  chief["contractCode"] = in.contractCode;
  chief["contractName"] = in.contractName;
  chief["marketCode"] = in.marketCode;
  chief["marketName"] = in.marketName;
  chief["nDot"] = in.nDot;
  chief["unitChange"] = in.unitChange;
  chief["unitDataSource"] = in.unitDataSource;
  const char* key = ArrayKeyOfType(graphType);
  if (!key) return;
  // Starts as null, not as an empty array. With no indicator to store, the key is written as null
  // and the former array is gone; readers must therefore test isArray.
  Json::Value array(Json::nullValue);
  const std::string rates = ChartPaneObject_RatesText(graph.m_vRectRate);
  for (const IndicatorInfo* indicator : ListOfType(graph, graphType)) {
    if (!indicator) continue;
    Json::Value element(Json::objectValue);
    if (graphType == 0) {
      // The layout belongs to the whole chart but is repeated in each element of type 0. A K-line
      // page without indicators thus stores no layout.
      element["vRectRateArry"] = rates;
      element["dKlineWidth"] = graph.m_dBarSpace;
    }
    const Json::Value body = ChartPaneObject_IndicatorObject(*indicator);
    // Copied member by member, since assigning the whole body would drop the layout fields already
    // in the element.
    for (const auto& name : body.getMemberNames()) element[name] = body[name];
    array.append(element);
  }
  chief[key] = array;
}

// Lookup on a const Value yields null for an absent key, so the json_read helpers meet null and no
// key is added to the page. The null singleton stands in for a page or chief that is not an
// object.
void ChartPaneObject_ReadState(const Json::Value& page, CStockGraph& graph) {
  const Json::Value& root = page.isObject() ? page : Json::Value::nullSingleton();
  graph.m_nCycleUnit = static_cast<int>(IntOf(root["cycleUnit"]));
  graph.m_nCycleValue = static_cast<int>(IntOf(root["cycleValue"]));
  graph.m_bShowQuotation = FlagOf(root["showQuotation"]);
  graph.m_bLinkWnd = FlagOf(root["LinkWnd"]);
  const Json::Value& chief = root["chief"].isObject() ? root["chief"] : Json::Value::nullSingleton();
  ChartInstrument& in = graph.m_instr;
  in.contractCode = TextOf(chief["contractCode"]);
  in.contractName = TextOf(chief["contractName"]);
  in.marketCode = TextOf(chief["marketCode"]);
  in.marketName = TextOf(chief["marketName"]);
  in.nDot = static_cast<int>(IntOf(chief["nDot"]));
  in.unitChange = RealOf(chief["unitChange"]);
  in.unitDataSource = static_cast<int>(IntOf(chief["unitDataSource"]));
}

// Leaves contractCode alone, so the caller has to set it. The names, nDot and unitChange that
// ChartPaneObject_ReadState took from the page are overwritten here, which makes the contract
// service's values the ones in force.
void ChartPaneObject_ApplyContract(CStockGraph& graph, const InstrumentDetailInfo& detail) {
  ChartInstrument& in = graph.m_instr;
  in.detail = detail;
  in.contractName = detail.strInstrumentNameCh;
  in.marketCode = detail.strExchangeCode;
  in.marketName = detail.strExchangeName;
  in.nDot = detail.nReserveNum;
  in.unitChange = detail.dMinChange;
  in.unitDataSource = 1;
}

namespace {

// The elements of `array`: the chart's layout from each element when asked,
// then the indicator of its "chName" with its window, parameters and lines.
std::vector<IndicatorInfo*> LoadIndicators(const Json::Value& array, CStockGraph& graph, const PaneIndicatorMaker& make,
                                           const std::function<void(IndicatorInfo&)>& bind, bool layout,
                                           bool targetStyle) {
  // Elements that are no objects, and names the maker returns null for, are left out. The result
  // can be shorter than the array, so positions in the two need not match.
  std::vector<IndicatorInfo*> made;
  if (!array.isArray()) return made;
  for (const Json::Value& e : array) {
    if (!e.isObject()) continue;
    if (layout) {
      const float width = static_cast<float>(RealOf(e["dKlineWidth"]));
      // A width of about zero keeps the present bar space. The rates have no such test: each
      // element replaces them, so the last one counts, and empty text empties them.
      if (std::fabs(width) > 0.000001f) graph.m_dBarSpace = RealOf(e["dKlineWidth"]);
      graph.m_vRectRate = ChartPaneObject_ParseRates(TextOf(e["vRectRateArry"]));
    }
    // The layout was taken before this, so an element whose indicator cannot be made still shapes
    // the chart.
    IndicatorInfo* indicator = make ? make(TextOf(e["chName"])) : nullptr;
    if (!indicator) continue;
    indicator->numShowRect = static_cast<unsigned>(IntOf(e["numShowRect"]));
    const Json::Value& pars = e["arryPar"];
    for (Json::ArrayIndex j = 0; pars.isArray() && j < pars.size(); ++j) {
      // The instance decides how many parameters there are. With 5 saved and room for 3, only 0 to
      // 2 are set; with fewer saved, the rest keep the instance's values. The lines below follow
      // the same rule.
      if (static_cast<int>(j) >= indicator->nArryParSize) break;
      indicator->arryPar[j].par = RealOf(pars[j]["par"]);
    }
    const Json::Value& lines = e["arryTarget"];
    for (Json::ArrayIndex j = 0; lines.isArray() && j < lines.size(); ++j) {
      if (static_cast<int>(j) >= indicator->nArryTargetSize) break;
      IndicatorProperty& t = indicator->arryTarget[j];
      t.KColorDown = static_cast<unsigned long>(IntOf(lines[j]["KColorDown"]));
      t.kColorUp = static_cast<unsigned long>(IntOf(lines[j]["kColorUp"]));
      t.lcolor = static_cast<long>(IntOf(lines[j]["lcolor"]));
      t.lstyle = static_cast<LINE_TYPE>(static_cast<int>(IntOf(lines[j]["lstyle"])));
      t.lwidth = static_cast<unsigned>(IntOf(lines[j]["lwidth"]));
      // Without this flag the drawing style stays as the maker set it, whatever the page says.
      if (targetStyle) t.targetStyle = static_cast<DRAW_TYPE>(static_cast<int>(IntOf(lines[j]["targetStyle"])));
    }
    // Binding comes last because the binder may pass parameter values on to the instance, as the
    // pane's binders do with Pm_SetVar.
    if (bind) bind(*indicator);
    made.push_back(indicator);
  }
  return made;
}

}  // namespace

// Returns a reference into the page or to jsoncpp's null singleton, so the page must live,
// unchanged, as long as the result is used.
const Json::Value& ChartPaneObject_IndicatorArray(const Json::Value& page, int graphType) {
  const char* key = ArrayKeyOfType(graphType);
  if (!key || !page.isObject() || !page["chief"].isObject()) return Json::Value::nullSingleton();
  return page["chief"][key];
}

std::vector<IndicatorInfo*> ChartPaneObject_LoadKline(const Json::Value& page, CStockGraph& graph,
                                                      const PaneIndicatorMaker& make,
                                                      const std::function<void(IndicatorInfo&)>& bind) {
  return LoadIndicators(ChartPaneObject_IndicatorArray(page, 0), graph, make, bind, true, false);
}

// The layout is read for type 0 only, matching ChartPaneObject_Write, which stores it only there.
// Unlike the K-line load, this one also restores targetStyle.
std::vector<IndicatorInfo*> ChartPaneObject_LoadPlayback(const Json::Value& page, int graphType, CStockGraph& graph,
                                                         const PaneIndicatorMaker& make,
                                                         const std::function<void(IndicatorInfo&)>& bind) {
  return LoadIndicators(ChartPaneObject_IndicatorArray(page, graphType), graph, make, bind, graphType == 0, true);
}
