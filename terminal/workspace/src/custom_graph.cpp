// The chart pane. Its bars come from the strategy host: the pane makes a "K线"
// instance and binds every instance to its contract and cycle; the chart
// control draws what the instances hold.
#include "workspace/custom_graph.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "chart/chart_style.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "platform/fileio.h"
#include "strategyhost/hostlock.h"
#include "ui/prompt.h"
#include "workspace/chart_pane_object.h"
#include "workspace/index_property.h"
#include "workspace/pane_quote.h"
#include "workspace/tool_data.h"

namespace {

// The chart reads indicator results under the strategy host's lock.
class HostResultsLock : public ChartResultsLock {
 public:
  void Lock(const std::string&) override { Pm_Lock(); }
  void Unlock(const std::string&) override { Pm_Unlock(); }
};

ChartSetup PaneSetup() {
  static HostResultsLock lock;
  ChartSetup setup;
  setup.resultsLock = &lock;
  return setup;
}

void SetLineByName(IndicatorInfo& indicator, const char* line, long colour, int targetStyle, int lstyle) {
  for (int i = 0; i < indicator.nArryTargetSize; ++i) {
    IndicatorProperty& t = indicator.arryTarget[i];
    if (std::strcmp(t.name, line) != 0) continue;
    t.lcolor = colour;
    if (targetStyle >= 0) t.targetStyle = static_cast<DRAW_TYPE>(targetStyle);
    if (lstyle >= 0) t.lstyle = static_cast<LINE_TYPE>(lstyle);
  }
}

}  // namespace

CQRXCustomGraph::CQRXCustomGraph(QWidget* parent, IndicatorChooser::Source catalogue)
    : CQRXStockGraphCtrl(parent, PaneSetup()), m_dlgUserIndicator(std::move(catalogue)),
      m_ownerKey(Pm_NewOwnerKey()) {
  setObjectName("StockGraph");
}

CQRXCustomGraph::~CQRXCustomGraph() { releaseIdctr(); }

bool CQRXCustomGraph::LoadPageJson(const Json::Value& page, int graphType) {
  m_jsonPage = page;
  releaseIdctr();
  ChartPaneObject_ReadState(page, m_graph);
  SetGraphType(graphType);
  m_graphType = graphType;
  const std::string code = m_graph.m_instr.contractCode;
  LoadToolData(static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit, code);
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  ChartPaneObject_ApplyContract(m_graph, detail);
  {
    std::lock_guard lock(m_graph.m_tickLock);
    m_graph.m_arryTick.clear();
  }
  std::vector<QuoteRecord> today;
  if (Data_GetTodayTickData(code, today)) {
    for (const QuoteRecord& q : today) m_graph.PushTick(q);
  }
  if (graphType == 1) {
    CreateMinuteIndicators(code);
  } else if (graphType == 0) {
    ChartPaneObject_LoadKline(
        page, m_graph, [&](const std::string& name) { return CreateChiefIndicator(kRealData, name, code); },
        [&](IndicatorInfo& indicator) { BindIndicator(indicator); });
  }
  update();
  return true;
}

bool CQRXCustomGraph::UpdatePageJson() {
  ChartPaneObject_Write(m_jsonPage, m_graph, m_graphType);
  return true;
}

bool CQRXCustomGraph::GetPageJson(Json::Value& out) {
  UpdatePageJson();
  out = m_jsonPage;
  return true;
}

bool CQRXCustomGraph::ChangeCycle(int cycleValue, int cycleUnit) {
  m_graph.m_nCycleValue = cycleValue;
  m_graph.m_nCycleUnit = cycleUnit;
  SaveToolData();
  LoadToolData(static_cast<long long>(cycleValue) * cycleUnit, m_graph.m_instr.contractCode);
  ResetPlayCursor();
  for (IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    Pm_ModifyDataToPolicy(indicator->ownerKey, indicator->indicatorID, 0, m_graph.m_instr.contractCode,
                          cycleValue * cycleUnit, NOW_PRICE, 100000000);
  }
  if (m_bGroupGraph) SaveDefaultIndicator();
  update();
  return true;
}

bool CQRXCustomGraph::ChangeContract(const std::string& code) {
  m_bRecvTick = false;
  SaveToolData();
  // The old pair's items stay in its entry: the store hands the same entry
  // back when the pair is shown again and does not read its file twice.
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  {
    std::lock_guard lock(m_graph.m_tickLock);
    m_graph.m_arryTick.clear();
  }
  const long long cycle = static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit;
  LoadToolData(cycle, code);
  std::vector<QuoteRecord> today;
  if (Data_GetTodayTickData(code, today)) {
    for (const QuoteRecord& q : today) m_graph.PushTick(q);
  }
  if (code != m_graph.m_instr.contractCode) {
    for (IndicatorInfo* indicator : m_graph.m_instr.arryIndicatorMinute) {
      indicator->valCycle = 1;
      indicator->unitCycle = 60;
      Pm_ModifyDataToPolicy(indicator->ownerKey, indicator->indicatorID, 0, code, 60, NOW_PRICE, 100000000);
    }
    LoadMinuteTradeTime(0, code);
  }
  ChartPaneObject_ApplyContract(m_graph, detail);
  m_graph.m_instr.contractCode = code;
  for (IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    if (m_graphType == 0) {
      BindIndicator(*indicator, true);
    } else {
      Pm_SetVar(indicator->ownerKey, indicator->indicatorID);
      Pm_ModifyDataToPolicy(indicator->ownerKey, indicator->indicatorID, 0, code, m_graphType == 1 ? 60 : 0,
                            NOW_PRICE, 100000000);
    }
  }
  ResetPlayCursor();
  Pm_UseHisCalPolicyFromKbarNum(m_ownerKey, Md_Now(), 1000, kRealData);
  update();
  m_bRecvTick = true;
  return true;
}

void CQRXCustomGraph::revTick(const QuoteRecord& quote) {
  if (!m_bRecvTick.load()) return;
  if (!ChartPane_ReceiveQuote(m_graph, quote)) return;
  if (m_nQuotes.fetch_add(1) == 0) {
    Log_Default("CQRXCustomGraph::revTick", "%s %d秒 首个行情 %.2f", quote.instrumentCode,
                m_graph.m_nCycleValue * m_graph.m_nCycleUnit, quote.close);
  }
  // A repaint request from another thread is queued onto the window thread.
  Pm_Lock();
  QMetaObject::invokeMethod(this, [this] { if (isVisible()) update(); }, Qt::QueuedConnection);
  Pm_Unlock();
}

void CQRXCustomGraph::LoadMinuteTradeTime(std::int64_t time, const std::string& code) {
  const MinuteRanges shown = MinuteRanges_ForContract(code, time);
  m_graph.m_arryMinuteSeg.clear();
  for (const TradeTimeRange& r : shown.ranges) m_graph.m_arryMinuteSeg.push_back({r.first, r.second});
  m_graph.m_nMinuteDayCount = shown.dayCount;
  m_graph.m_instr.dRefPrice = shown.refPrice;
}

bool CQRXCustomGraph::LoadToolData(long long cycle, const std::string& code) {
  m_graph.m_pToolData = ToolData_Load(ToolData_Store(), CFuturesInstrumentInfo::GetUserId(), code, cycle);
  return true;
}

bool CQRXCustomGraph::SaveToolData() {
  return ToolData_Save(m_graph.m_pToolData, CFuturesInstrumentInfo::GetUserId());
}

std::string CQRXCustomGraph::FindIndicatorPath(const std::string& name, bool& isMain) const {
  std::string path;
  m_dlgUserIndicator.FindIndicator(name, path, isMain);
  return path;
}

void CQRXCustomGraph::SetIndicatorDefaultStyle(IndicatorInfo& indicator) const {
  // Lines 0 to 4 take the colour scheme's five line colours.
  for (int i = 0; i < indicator.nArryTargetSize && i < 5; ++i) {
    indicator.arryTarget[i].lcolor = static_cast<long>(Graph_Style().m_line[i]);
  }
  const std::string name = indicator.chName;
  if (name == "MACD 平滑异同移动平均线") {
    SetLineByName(indicator, "DEA", 711900, -1, -1);
    SetLineByName(indicator, "DIFF", 15198183, -1, -1);
    SetLineByName(indicator, "MACD", -1, 1, 2);
    SetLineByName(indicator, "零轴", 6579300, -1, -1);
  } else if (name == "Vol 成交量" && indicator.nArryTargetSize > 0) {
    indicator.arryTarget[0].lstyle = static_cast<LINE_TYPE>(3);
  } else if ((name == "DDI 方向标准离差指数" || name == "MV 均量线") && indicator.nArryTargetSize >= 3) {
    indicator.arryTarget[2].lcolor = -1;
    indicator.arryTarget[2].lstyle = static_cast<LINE_TYPE>(name == "MV 均量线" ? 3 : 2);
  } else if (name == "OPI 持仓量指标" && indicator.nArryTargetSize > 0) {
    indicator.arryTarget[0].lcolor = 255;
    indicator.arryTarget[0].lstyle = static_cast<LINE_TYPE>(3);
  } else if (name == "SAR 止损点" && indicator.nArryTargetSize > 0) {
    indicator.arryTarget[0].lstyle = static_cast<LINE_TYPE>(0);
    indicator.arryTarget[0].lcolor = -1;
  } else if (name == "Close_C 变色分时线" && indicator.nArryTargetSize > 0) {
    indicator.arryTarget[0].lstyle = static_cast<LINE_TYPE>(9);
    indicator.arryTarget[0].lcolor = -1;
  }
}

void CQRXCustomGraph::AttachIndicator(IndicatorInfo* indicator, const std::string& code) {
  SetChiefIndicator(indicator, code);
  m_graph.m_bIndicatorsChanged = true;
}

IndicatorInfo* CQRXCustomGraph::CreateChiefIndicator(int mode, const std::string& name, const std::string& code) {
  const auto& list = m_graphType == 1 ? m_graph.m_instr.arryIndicatorMinute : m_graph.m_instr.arryIndicator;
  for (const IndicatorInfo* i : list) {
    if (name == i->chName) return nullptr;
  }
  bool isMain = true;
  std::string path;
  if (name == "RuvUz") {
    path = "system/formula/standard/RuvUz.so";
    isMain = false;
  } else {
    path = FindIndicatorPath(name, isMain);
  }
  const std::string instance = name == "K线" ? "K线" : "";
  const int index = Pm_CreateIndicator(m_ownerKey, path, mode, instance, -1);
  if (index == -1) {
    Log_Default("CQRXCustomGraph::CreateChiefIndicator", "%s 指标建立失败,请确认策略指标是否存在!", name.c_str());
    return nullptr;
  }
  if (index < 0) {
    Prompt_MessageBox(this, "策略指标的版本不一致,请重新编译指标!", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  IndicatorInfo* info = Pm_GetIndicatorInfo(m_ownerKey, index);
  if (!info) return nullptr;
  info->indicatorID = index;
  info->ownerKey = m_ownerKey;
  // The pane knows an instance by the name it was made by (the catalogue's
  // name); the host describes it by its module's name.
  std::snprintf(info->chName, sizeof info->chName, "%s", name.c_str());
  info->numShowRect = isMain ? 0 : 1;
  SetIndicatorDefaultStyle(*info);
  AttachIndicator(info, code);
  return info;
}

bool CQRXCustomGraph::BindIndicator(IndicatorInfo& indicator, bool applyStyleFile) {
  if (applyStyleFile) IndexProperty_Apply(indicator);
  indicator.unitCycle = static_cast<unsigned>(m_graph.m_nCycleUnit);
  indicator.valCycle = static_cast<unsigned>(m_graph.m_nCycleValue);
  Pm_SetVar(indicator.ownerKey, indicator.indicatorID);
  const std::string key = Pm_ModifyDataToPolicy(indicator.ownerKey, indicator.indicatorID, 0,
                                                m_graph.m_instr.contractCode,
                                                m_graph.m_nCycleValue * m_graph.m_nCycleUnit, NOW_PRICE, 100000000);
  if (!key.empty() && std::strcmp(indicator.chName, "K线") == 0) m_strSeriesKey = key;
  return !key.empty();
}

void CQRXCustomGraph::CreateMinuteIndicators(const std::string& code) {
  bool macdMain = true;
  const std::string macd = FindIndicatorPath("MACD 平滑异同移动平均线", macdMain);
  std::string closeLine;
  Json::Value cfg;
  if (Json_ReadFile(File_GetInstallDir() + "/config/SysCfg.json", cfg) && cfg.isObject() && cfg["strClose"].isString()) {
    const std::string text = cfg["strClose"].asString();
    if (text.find("变色分时") != std::string::npos) {
      closeLine = "system/formula/standard/Close_C.so";
    } else if (text.find("传统分时") != std::string::npos) {
      closeLine = "system/formula/standard/Close_W.so";
    }
  }
  struct Request {
    std::string path, instance;
    bool isMacd;
  };
  std::vector<Request> requests{{"K线", "K线", false}, {macd, "", true}, {"system/formula/standard/SP.so", "", false}};
  if (!closeLine.empty()) requests.push_back({closeLine, "", false});
  for (const Request& r : requests) {
    const int index = Pm_CreateIndicator(m_ownerKey, r.path, kRealData, r.instance, -1);
    if (index < 0) continue;
    IndicatorInfo* info = Pm_GetIndicatorInfo(m_ownerKey, index);
    if (!info) continue;
    info->indicatorID = index;
    info->ownerKey = m_ownerKey;
    info->numShowRect = r.isMacd && !macdMain ? 1 : 0;
    if (r.instance != "K线") SetIndicatorDefaultStyle(*info);
    info->unitCycle = 60;
    info->valCycle = 1;
    Pm_ModifyDataToPolicy(m_ownerKey, index, 0, code, 60, NOW_PRICE, 100000000);
    m_graph.m_instr.arryIndicatorMinute.push_back(info);
  }
  LoadMinuteTradeTime(0, code);
}

bool CQRXCustomGraph::SaveDefaultIndicator() {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  if (!plat::IsPlainName(user)) {
    Log_Default("CQRXCustomGraph::SaveDefaultIndicator", "user id is not a folder name: %s", user.c_str());
    return false;
  }
  Json::Value root(Json::objectValue);
  root["version_number"] = 1;
  root["unitCycle"] = m_graph.m_nCycleUnit;
  root["valCycle"] = m_graph.m_nCycleValue;
  root["arryIndicator"] = Json::Value(Json::arrayValue);
  for (const IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    if (std::strcmp(indicator->chName, "K线") == 0) continue;
    Json::Value e;
    e["name"] = indicator->name;
    e["nRect"] = indicator->numShowRect;
    root["arryIndicator"].append(e);
  }
  const std::string folder = File_GetInstallDir() + "/user/" + user;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!Json_WriteFile(folder + "/defaultIndicator.json", root)) {
    Log_Default("CQRXCustomGraph::SaveDefaultIndicator", "cannot write user/%s/defaultIndicator.json", user.c_str());
    return false;
  }
  return true;
}

void CQRXCustomGraph::releaseIdctr() {
  // The strategy host owns the indicator records; when it has already let
  // this pane's owner go (the logic module's release ends the host before the
  // main window's children go), the records are gone and only the lists are
  // emptied.
  const bool hostHoldsThem = Pm_HasOwner(m_ownerKey);
  for (auto* list : {&m_graph.m_instr.arryIndicator, &m_graph.m_instr.arryIndicatorMinute}) {
    for (IndicatorInfo* indicator : *list) {
      if (!hostHoldsThem) break;
      try {
        Pm_ReleasePolicy(indicator->ownerKey, indicator->indicatorID);
      } catch (const std::exception&) {
        Log_Default("CQRXCustomGraph::releaseIdctr", "释放指标异常");
      }
    }
    list->clear();
  }
}
