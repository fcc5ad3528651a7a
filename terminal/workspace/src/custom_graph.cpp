// The chart pane. Its bars come from the strategy host: the pane makes a "K线"
// instance and binds every instance to its contract and cycle; the chart
// control draws what the instances hold.
#include "workspace/custom_graph.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include <QContextMenuEvent>

#include "chart/chart_style.h"
#include "controls/menu_ex_popup.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/quotelist.h"
#include "platform/fileio.h"
#include "shell/recent_indicators.h"
#include "strategyhost/hostlock.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/chart_pane_object.h"
#include "workspace/index_property.h"
#include "workspace/list_step.h"
#include "workspace/page_words.h"
#include "workspace/pane_commands.h"
#include "workspace/pane_quote.h"
#include "workspace/tool_data.h"
#include "json_read.h"

namespace {

// The catalogue name of the tick chart's volume indicator.
constexpr const char* kTickVolume = "Vol 成交量";

// The chart reads indicator results under the strategy host's lock.
class HostResultsLock : public ChartResultsLock {
 public:
  // The name passed in plays no part: Pm_Lock takes no argument, so charts using this class share
  // one lock.
  void Lock(const std::string&) override { Pm_Lock(); }
  void Unlock(const std::string&) override { Pm_Unlock(); }
};

// The static object is built on first use and lasts until the process ends, so panes can keep a
// plain pointer to it. A lock passed in is not owned and has to outlive the pane.
ChartResultsLock* HostLockOr(ChartResultsLock* lock) {
  static HostResultsLock host;
  return lock != nullptr ? lock : &host;
}

ChartSetup PaneSetup(ChartResultsLock* lock) {
  ChartSetup setup;
  setup.resultsLock = lock;
  return setup;
}

// The quote-list tree of the contract service, copied at the first contract
// step of a pane that is no group pane and kept for the process (window thread).
const std::vector<HqExchangeGroup>& HqListCache() {
  static std::vector<HqExchangeGroup> cache;
  // An empty answer is not taken as final; the next contract step asks the service again.
  if (cache.empty()) cache = CFuturesInstrumentInfo::GetHqListData();
  return cache;
}

// The menu model as CMenuEx records; the sub-menus go into `subs`, which
// outlive the menu's tracking.
void FillMenu(CMenuEx& menu, const PaneMenu& model, std::vector<std::unique_ptr<CMenuEx>>& subs,
              const CMenuEx::IconLoader& icons) {
  // Calls itself for sub-menus: each is filled, linked to its parent and then moved into subs.
  // Moving the unique_ptr leaves the CMenuEx at its address.
  menu.CreatePopupMenu();
  for (const PaneMenuItem& item : model) {
    switch (item.kind) {
      case PaneMenuItem::Kind::Separator:
        menu.AppendEx(gdi::MF_SEPARATOR, 0u, "");
        break;
      case PaneMenuItem::Kind::Popup: {
        auto sub = std::make_unique<CMenuEx>(icons);
        FillMenu(*sub, item.items, subs, icons);
        menu.AppendEx(gdi::MF_POPUP, *sub, item.text);
        subs.push_back(std::move(sub));
        break;
      }
      case PaneMenuItem::Kind::Command:
        // The check mark wins over the icon; an item that has both is shown checked and without
        // its icon.
        if (item.checked) {
          menu.AppendEx(gdi::MF_CHECKED, item.id, item.text);
        } else if (item.icon != 0) {
          menu.AppendItem(gdi::MF_STRING, item.id, item.text, {}, item.icon);
        } else {
          menu.AppendEx(gdi::MF_STRING, item.id, item.text);
        }
        break;
    }
  }
}

// A targetStyle or lstyle below 0 means leave unchanged. The colour has no such value: a colour of
// -1 is stored as -1. The loop does not stop at the first match, so lines sharing a name all
// change.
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

// HostLockOr runs twice but gives the same object both times, so the base control and m_hostLock
// use one lock. The owner key marks this pane's instances at the strategy host. The timers are
// members that also have this as parent; they are destroyed as members before the QObject base
// deletes its children, so they are not deleted twice.
CQRXCustomGraph::CQRXCustomGraph(QWidget* parent, IndicatorChooser::Source catalogue, ChartResultsLock* hostLock)
    : CQRXStockGraphCtrl(parent, PaneSetup(HostLockOr(hostLock))), m_dlgUserIndicator(std::move(catalogue)),
      m_ownerKey(Pm_NewOwnerKey()), m_hostLock(HostLockOr(hostLock)) {
  setObjectName("StockGraph");
  m_timer2.setParent(this);
  connect(&m_timer2, &QTimer::timeout, this, [this] { OnTimer(2); });
  m_quoteTimer.setParent(this);
  // Fires once per start; PaceQuoteRepaint starts it again when another wait is needed.
  m_quoteTimer.setSingleShot(true);
  connect(&m_quoteTimer, &QTimer::timeout, this, [this] { RepaintForQuotes(); });
}

CQRXCustomGraph::~CQRXCustomGraph() {
  m_timer2.stop();
  // The shared pointer refers to a member of the pane that last opened an indicator menu. It is
  // cleared only if that is this pane, so another pane's categories stay in place.
  if (IndicatorCategories() == &m_menuCategories) IndicatorCategories() = nullptr;
  releaseIdctr();
}

// The order matters. Old instances go first; the cycle must be read before the drawings are looked
// up; m_graphType must be set before an instance is made, because CreateChiefIndicator chooses its
// list by it; and the contract details must be in m_graph before anything is bound.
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
  ReloadTodayTicks(code);
  // Minute and tick charts get their fixed set of instances here, and their arrays in the page are
  // not read. Only the K-line chart is rebuilt from what was saved.
  if (graphType == 1) {
    CreateMinuteIndicators(code);
  } else if (graphType == 2) {
    CreateTickIndicators(code);
  } else if (graphType == 0) {
    // The playback page's instances compute in the playback (history) mode.
    const int mode = m_nPlaybackMode == 1 ? kHisData : kRealData;
    ChartPaneObject_LoadKline(
        page, m_graph, [&](const std::string& name) { return CreateChiefIndicator(mode, name, code); },
        [&](IndicatorInfo& indicator) { BindIndicator(indicator); });
  }
  update();
  return true;
}

// Differs from LoadPageJson in two ways: the contract comes from the caller, not from the page,
// and saved minute and tick arrays are restored as well. The instances are made in kHisData mode.
bool CQRXCustomGraph::LoadPlaybackPageJson(const Json::Value& page, const std::string& code) {
  using namespace workspace_json;
  m_jsonPage = page;
  releaseIdctr();
  // From here on the pane is the playback's: its drawings stay in its own entries.
  m_nPlaybackMode = 1;
  const Json::Value& root = page.isObject() ? page : Json::Value::nullSingleton();
  m_graph.m_nCycleUnit = static_cast<int>(IntOf(root["cycleUnit"]));
  m_graph.m_nCycleValue = static_cast<int>(IntOf(root["cycleValue"]));
  const int graphType = static_cast<int>(IntOf(root["graphType"]));
  SetGraphType(graphType);
  m_graphType = graphType;
  m_graph.m_bShowQuotation = FlagOf(root["showQuotation"]);
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  ChartPaneObject_ApplyContract(m_graph, detail);
  // ChartPaneObject_ApplyContract does not set the code, and the binders read it from m_graph, so
  // it has to be in place before the first instance is bound.
  m_graph.m_instr.contractCode = code;
  ReloadTodayTicks(code);
  LoadToolData(static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit, code);
  const auto make = [&](const std::string& name) { return CreateChiefIndicator(kHisData, name, code); };
  const Json::Value& saved = ChartPaneObject_IndicatorArray(page, graphType);
  // ChartPaneObject_Write leaves null when there was nothing to save; null and an empty array both
  // lead to the fixed set for minute and tick charts. The K-line chart has no such fallback and
  // then stays without instances.
  const bool fromObject = saved.isArray() && !saved.empty();
  if (graphType == 2) {
    if (fromObject) {
      ChartPaneObject_LoadPlayback(page, 2, m_graph, make, [&](IndicatorInfo& i) { BindTickIndicator(i); });
    } else {
      CreateTickIndicators(code, kHisData);
    }
  } else if (graphType == 1) {
    if (fromObject) {
      ChartPaneObject_LoadPlayback(page, 1, m_graph, make, [&](IndicatorInfo& i) { BindMinuteIndicator(i); });
      // CreateMinuteIndicators loads the trading ranges itself; when the instances come from the
      // page, it has to be done here.
      LoadMinuteTradeTime(0, code);
    } else {
      CreateMinuteIndicators(code, kHisData);
    }
  } else if (graphType == 0) {
    // BindIndicator hands the loaded parameter values to the instance first.
    ChartPaneObject_LoadPlayback(page, 0, m_graph, make, [&](IndicatorInfo& i) { BindIndicator(i); });
  }
  update();
  return true;
}

// The inner braces end the lock right after the clearing, so it is not held during the service
// call or while PushTick runs. If the service has no ticks, the list stays empty.
void CQRXCustomGraph::ReloadTodayTicks(const std::string& code) {
  {
    std::lock_guard lock(m_graph.m_tickLock);
    m_graph.m_arryTick.clear();
  }
  std::vector<QuoteRecord> today;
  if (Data_GetTodayTickData(code, today)) {
    for (const QuoteRecord& q : today) m_graph.PushTick(q);
  }
}

// Writes into the stored page instead of building a new one, so keys the pane does not handle are
// handed back by GetPageJson as they came.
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
  // m_pToolData still points to the drawings of the old cycle at this point, although the cycle
  // fields are already new. LoadToolData swaps the pointer, so saving has to come first.
  SaveToolData();
  LoadToolData(static_cast<long long>(cycleValue) * cycleUnit, m_graph.m_instr.contractCode);
  ResetPlayCursor();
  // The cycle is passed in seconds: a value of 5 with unit 60 gives 300. The minute list is left
  // out, as its instances are bound to a fixed 60 seconds.
  for (IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    Pm_ModifyDataToPolicy(indicator->ownerKey, indicator->indicatorID, 0, m_graph.m_instr.contractCode,
                          cycleValue * cycleUnit, NOW_PRICE, 100000000);
  }
  // The default file holds the cycle too, so in a group pane it is rewritten with each change of
  // cycle.
  if (m_bGroupGraph) SaveDefaultIndicator();
  update();
  return true;
}

// While m_bRecvTick is false, revTick drops arriving quotes, so none is added while ticks, ranges
// and contract are being exchanged. The drawings are saved at once, as m_pToolData still belongs
// to the old contract.
bool CQRXCustomGraph::ChangeContract(const std::string& code) {
  m_bRecvTick = false;
  SaveToolData();
  // The old pair's items stay in its entry: the store hands the same entry
  // back when the pair is shown again and does not read its file twice.
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  const long long cycle = static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit;
  ReloadTodayTicks(code);
  LoadToolData(cycle, code);
  // The test needs the old code, which is why contractCode is replaced only further down. Choosing
  // the same contract again skips the minute instances but still reloads ticks and drawings and
  // binds the main list anew.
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
  // Runs after the code is set, because the binders take the contract from m_graph and not from an
  // argument.
  for (IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    if (m_graphType == 0) {
      BindIndicator(*indicator, true);
    } else if (m_graphType == 1) {
      BindMinuteIndicator(*indicator);
    } else {
      BindTickIndicator(*indicator);
    }
  }
  ResetPlayCursor();
  // One call for the whole owner, made after the instances have been bound to the new contract.
  Pm_UseHisCalPolicyFromKbarNum(m_ownerKey, Md_Now(), 1000, kRealData);
  update();
  // Quotes are let in again only when ticks, ranges and bindings belong to the new contract.
  m_bRecvTick = true;
  return true;
}

// Can be called from a thread other than the window's, so it does no painting itself. It adds the
// quote to the chart data and queues PaceQuoteRepaint, which decides when to paint.
void CQRXCustomGraph::revTick(const QuoteRecord& quote) {
  if (!m_bRecvTick.load()) return;
  if (!ChartPane_ReceiveQuote(m_graph, quote)) return;
  // fetch_add returns the count before the addition, so just one caller sees 0 and the first quote
  // is logged once, even with several threads.
  if (m_nQuotes.fetch_add(1) == 0) {
    Log_Default("CQRXCustomGraph::revTick", "%s %d秒 首个行情 %.2f", quote.instrumentCode,
                m_graph.m_nCycleValue * m_graph.m_nCycleUnit, quote.close);
  }
  // A repaint request from another thread is queued onto the window thread,
  // once for all the quotes until that thread takes it.
  Pm_Lock();
  // exchange returns the former value: of a burst of 50 quotes, only the first finds false and
  // queues a call. The flag stays set until RepaintForQuotes clears it.
  if (!m_bQuoteRepaintAsked.exchange(true)) {
    // With this as context object, Qt drops the queued call if the pane is destroyed before it
    // runs.
    QMetaObject::invokeMethod(this, [this] { PaceQuoteRepaint(); }, Qt::QueuedConnection);
  }
  Pm_Unlock();
}

namespace {
// The steady clock does not move when the system time is set, so the pacing cannot stall or jump
// with it.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// Runs on the window thread. If the pacer asks for 15 ms, the timer is started and the asked flag
// stays set, so quotes arriving meanwhile queue nothing and are drawn by that one repaint. With no
// wait, the repaint follows at once.
void CQRXCustomGraph::PaceQuoteRepaint() {
  if (m_quoteTimer.isActive()) return;  // the frame's repaint takes these quotes too
  const std::int64_t wait = m_quotePacer.Wait(SteadyMs());
  if (wait > 0) {
    m_quoteTimer.start(static_cast<int>(wait));
    return;
  }
  RepaintForQuotes();
}

void CQRXCustomGraph::RepaintForQuotes() {
  // Quotes from here on ask again.
  m_bQuoteRepaintAsked = false;
  m_quotePacer.Repainted(SteadyMs());
  // A hidden pane skips the painting but has cleared the flag and told the pacer, so quotes can
  // ask again once it is shown.
  if (isVisible()) InvalidateQuote();
}

// Replaces ranges, day count and reference price together, as they describe the same days. Time 0,
// which the callers here pass, stands for the present.
void CQRXCustomGraph::LoadMinuteTradeTime(std::int64_t time, const std::string& code) {
  const MinuteRanges shown = MinuteRanges_ForContract(code, time);
  m_graph.m_arryMinuteSeg.clear();
  for (const TradeTimeRange& r : shown.ranges) m_graph.m_arryMinuteSeg.push_back({r.first, r.second});
  m_graph.m_nMinuteDayCount = shown.dayCount;
  m_graph.m_instr.dRefPrice = shown.refPrice;
}

// Only the pointer is exchanged; nothing is saved. A caller that may hold unsaved drawings has to
// run SaveToolData first, as ChangeCycle and ChangeContract do. The cycle is in seconds and forms
// the key together with the contract.
bool CQRXCustomGraph::LoadToolData(long long cycle, const std::string& code) {
  // A playback pane draws on the replayed bars: what it draws is the
  // playback's, never the live chart's of the same pair.
  m_graph.m_pToolData = m_nPlaybackMode == 1
                            ? m_playbackTools.GetToolData(code, cycle)
                            : ToolData_Load(ToolData_Store(), CFuturesInstrumentInfo::GetUserId(), code, cycle);
  return true;
}

bool CQRXCustomGraph::SaveToolData() {
  // Replay drawings do not go to the user's store. The false result says that nothing was written,
  // and callers here go on regardless.
  if (m_nPlaybackMode == 1) return false;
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
  // The cases below come after the scheme colours and override them. They compare chName, so the
  // catalogue name has to be in place before this method is called.
  const std::string name = indicator.chName;
  if (name == "MACD 平滑异同移动平均线") {
    SetLineByName(indicator, "DEA", 711900, -1, -1);
    SetLineByName(indicator, "DIFF", 15198183, -1, -1);
    SetLineByName(indicator, "MACD", -1, 1, 2);
    SetLineByName(indicator, "零轴", 6579300, -1, -1);
  } else if (name == "Vol 成交量" && indicator.nArryTargetSize > 0) {
    // The size test keeps index 0 valid, as do the tests in the cases below. An indicator with too
    // few lines matches none of them and keeps the scheme colours.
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

// K-line and tick instances reach the chart this way; CreateMinuteIndicators instead adds its
// instances to the minute list directly.
void CQRXCustomGraph::AttachIndicator(IndicatorInfo* indicator, const std::string& code) {
  SetChiefIndicator(indicator, code);
  m_graph.m_bIndicatorsChanged = true;
}

// Null comes back for a name already in the chart type's list, for a failed creation and for a
// missing record. LoadIndicators skips a null, so a page naming one indicator twice yields a
// single instance once the first is listed. Binding is left to the caller.
IndicatorInfo* CQRXCustomGraph::CreateChiefIndicator(int mode, const std::string& name, const std::string& code) {
  const auto& list = m_graphType == 1 ? m_graph.m_instr.arryIndicatorMinute : m_graph.m_instr.arryIndicator;
  for (const IndicatorInfo* i : list) {
    if (name == i->chName) return nullptr;
  }
  bool isMain = true;
  std::string path;
  // This name has a fixed module path and is not looked up in the catalogue; isMain false puts it
  // in window 1.
  if (name == "RuvUz") {
    path = "system/formula/standard/RuvUz.so";
    isMain = false;
  } else {
    path = FindIndicatorPath(name, isMain);
  }
  const std::string instance = name == "K线" ? "K线" : "";
  const int index = Pm_CreateIndicator(m_ownerKey, path, mode, instance, -1);
  // A result of -1 is only logged, while other negative values bring a message box, so the two
  // tests must stay in this order.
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
  // These two fields identify the instance at the host; later binding and release calls pass them
  // back, so they must be filled before the record is handed on.
  info->indicatorID = index;
  info->ownerKey = m_ownerKey;
  // The pane knows an instance by the name it was made by (the catalogue's
  // name); the host describes it by its module's name.
  std::snprintf(info->chName, sizeof info->chName, "%s", name.c_str());
  // Only a starting value: LoadIndicators puts the saved window over it after this method returns.
  info->numShowRect = isMain ? 0 : 1;
  SetIndicatorDefaultStyle(*info);
  AttachIndicator(info, code);
  return info;
}

// Reads cycle and contract from m_graph, so both must be current. A style file is applied before
// Pm_SetVar, so that the values handed to the instance are those of the file. False means that the
// host returned an empty key.
bool CQRXCustomGraph::BindIndicator(IndicatorInfo& indicator, bool applyStyleFile) {
  if (applyStyleFile) IndexProperty_Apply(indicator);
  indicator.unitCycle = static_cast<unsigned>(m_graph.m_nCycleUnit);
  indicator.valCycle = static_cast<unsigned>(m_graph.m_nCycleValue);
  Pm_SetVar(indicator.ownerKey, indicator.indicatorID);
  const std::string key = Pm_ModifyDataToPolicy(indicator.ownerKey, indicator.indicatorID, 0,
                                                m_graph.m_instr.contractCode,
                                                m_graph.m_nCycleValue * m_graph.m_nCycleUnit, NOW_PRICE, 100000000);
  // Only the K线 instance supplies the pane's series key, and a failed binding leaves the former
  // key standing.
  if (!key.empty() && std::strcmp(indicator.chName, "K线") == 0) m_strSeriesKey = key;
  return !key.empty();
}

// Binds at 60 seconds whatever cycle the pane has, because a minute chart has one point per
// minute.
bool CQRXCustomGraph::BindMinuteIndicator(IndicatorInfo& indicator) {
  Pm_SetVar(indicator.ownerKey, indicator.indicatorID);
  return !Pm_ModifyDataToPolicy(indicator.ownerKey, indicator.indicatorID, 0, m_graph.m_instr.contractCode, 60,
                                NOW_PRICE, 100000000)
              .empty();
}

// Binds with cycle 0, matching the zero unitCycle and valCycle that CreateTickIndicators gives its
// instances.
bool CQRXCustomGraph::BindTickIndicator(IndicatorInfo& indicator) {
  Pm_SetVar(indicator.ownerKey, indicator.indicatorID);
  return !Pm_ModifyDataToPolicy(indicator.ownerKey, indicator.indicatorID, 0, m_graph.m_instr.contractCode, 0,
                                NOW_PRICE, 100000000)
              .empty();
}

// A barer way than CreateChiefIndicator: no search for duplicates, no message, no style and no
// attaching. The caller does what it needs of these and goes on without the instance when null
// comes back.
IndicatorInfo* CQRXCustomGraph::CreateFixedInstance(const std::string& path, const std::string& instance, int mode) {
  const int index = Pm_CreateIndicator(m_ownerKey, path, mode, instance, -1);
  if (index < 0) return nullptr;
  IndicatorInfo* info = Pm_GetIndicatorInfo(m_ownerKey, index);
  if (!info) return nullptr;
  info->indicatorID = index;
  info->ownerKey = m_ownerKey;
  return info;
}

// The two instances are independent: if one cannot be made, the other is still bound and shown,
// and the trading ranges are loaded in either case.
void CQRXCustomGraph::CreateTickIndicators(const std::string& code, int mode) {
  bool volumeMain = true;
  const std::string volume = FindIndicatorPath(kTickVolume, volumeMain);
  IndicatorInfo* kline = CreateFixedInstance("K线", "K线", mode);
  IndicatorInfo* vol = CreateFixedInstance(volume, "", mode);
  if (kline) {
    kline->numShowRect = 0;
    kline->unitCycle = 0;
    kline->valCycle = 0;
    BindTickIndicator(*kline);
    AttachIndicator(kline, code);
  }
  if (vol) {
    // The pane knows it by its catalogue name, as the instances it makes by name.
    std::snprintf(vol->chName, sizeof vol->chName, "%s", kTickVolume);
    // The catalogue decides whether volume shares window 0 or gets window 1. The style call that
    // follows needs the name copied just above.
    vol->numShowRect = volumeMain ? 0 : 1;
    SetIndicatorDefaultStyle(*vol);
    vol->unitCycle = 0;
    vol->valCycle = 0;
    BindTickIndicator(*vol);
    AttachIndicator(vol, code);
    if (vol->nArryTargetSize > 0) {
      vol->arryTarget[0].lstyle = static_cast<LINE_TYPE>(2);
      vol->arryTarget[0].lcolor = 0x00FFFF;
    }
  }
  LoadMinuteTradeTime(0, code);
}

void CQRXCustomGraph::CreateMinuteIndicators(const std::string& code, int mode) {
  bool macdMain = true;
  const std::string macd = FindIndicatorPath("MACD 平滑异同移动平均线", macdMain);
  std::string closeLine;
  Json::Value cfg;
  // The configured text selects the module of the close line. With no readable file, no text in
  // strClose or neither word in it, closeLine stays empty and no close line is requested.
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
  // Instances enter the minute list in this order, and OnLButtonDown uses a title's position as
  // index into that list.
  std::vector<Request> requests{{"K线", "K线", false}, {macd, "", true}, {"system/formula/standard/SP.so", "", false}};
  if (!closeLine.empty()) requests.push_back({closeLine, "", false});
  for (const Request& r : requests) {
    IndicatorInfo* info = CreateFixedInstance(r.path, r.instance, mode);
    // An instance that cannot be made is passed over, so the list then closes up and the rest of
    // the chart still works.
    if (!info) continue;
    // Window 1 is used only for a MACD that the catalogue does not count as a main indicator; the
    // others go to window 0.
    info->numShowRect = r.isMacd && !macdMain ? 1 : 0;
    if (r.instance != "K线") SetIndicatorDefaultStyle(*info);
    info->unitCycle = 60;
    info->valCycle = 1;
    // Bound with the code passed in, at 60 seconds. Pm_SetVar is not called here, unlike in
    // BindMinuteIndicator.
    Pm_ModifyDataToPolicy(m_ownerKey, info->indicatorID, 0, code, 60, NOW_PRICE, 100000000);
    m_graph.m_instr.arryIndicatorMinute.push_back(info);
  }
  LoadMinuteTradeTime(0, code);
}

bool CQRXCustomGraph::SaveDefaultIndicator() {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  // The id becomes part of a path, so it must be a plain name; one with a separator would lead out
  // of the user folder.
  if (!plat::IsPlainName(user)) {
    Log_Default("CQRXCustomGraph::SaveDefaultIndicator", "user id is not a folder name: %s", user.c_str());
    return false;
  }
  Json::Value root(Json::objectValue);
  root["version_number"] = 1;
  root["unitCycle"] = m_graph.m_nCycleUnit;
  root["valCycle"] = m_graph.m_nCycleValue;
  // Set before the loop so that the file holds an empty array, not a missing key, when K线 is the
  // only indicator.
  root["arryIndicator"] = Json::Value(Json::arrayValue);
  for (const IndicatorInfo* indicator : m_graph.m_instr.arryIndicator) {
    // K线 is left out. Of the others only name and window are stored, so parameters and line styles
    // are not part of the defaults.
    if (std::strcmp(indicator->chName, "K线") == 0) continue;
    Json::Value e;
    e["name"] = indicator->name;
    e["nRect"] = indicator->numShowRect;
    root["arryIndicator"].append(e);
  }
  const std::string folder = File_GetInstallDir() + "/user/" + user;
  std::error_code ec;
  // With an error code passed in, create_directories reports failure there instead of throwing.
  // The code is not looked at: a folder that could not be made shows up as a failed write below.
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
      // A failed release is logged and the loop goes on to the next instance. The destructor also
      // calls this method, and an exception leaving a destructor would end the process.
      try {
        Pm_ReleasePolicy(indicator->ownerKey, indicator->indicatorID);
      } catch (const std::exception&) {
        Log_Default("CQRXCustomGraph::releaseIdctr", "释放指标异常");
      }
    }
    // Emptied whether or not the host still had the records, so that the lists keep no pointer to
    // a released one.
    list->clear();
  }
}

// ---- menus -----------------------------------------------------------------------------

void CQRXCustomGraph::contextMenuEvent(QContextMenuEvent* event) { OnContextMenu(event->globalPos()); }

// Returns the id of the chosen command; callers take 0 as nothing chosen. A set m_menuTracker
// receives the finished menu in place of the real popup. The sub-menus live in subs until this
// method returns, thus through the tracking.
int CQRXCustomGraph::TrackMenu(const PaneMenu& model, QPoint screen) {
  const CMenuEx::IconLoader icons = MenuEx_ProgramIcons();
  CMenuEx menu(icons);
  std::vector<std::unique_ptr<CMenuEx>> subs;
  FillMenu(menu, model, subs, icons);
  return m_menuTracker ? m_menuTracker(menu, screen) : TrackPopupMenu(menu, screen, this);
}

// Goes through screen coordinates, so the owner need not be the direct parent. For a pane at
// 100,50 in its owner, a click at 10,20 becomes 110,70. Without an owner widget the point stays as
// it is.
gdi::POINT CQRXCustomGraph::InOwner(gdi::POINT p) const {
  const auto* owner = qobject_cast<const QWidget*>(Owner());
  if (owner == nullptr) return p;
  const QPoint at = owner->mapFromGlobal(mapToGlobal(QPoint(p.x, p.y)));
  return gdi::POINT{at.x(), at.y()};
}

void CQRXCustomGraph::PostWord(WindowMessage word) {
  if (Owner() == nullptr) return;
  WindowBus::Instance().Post(Owner(), std::move(word));
}

// Gathers the values the menu choice depends on. The categories are copied from m_menuCategories,
// so OnContextMenu has to refresh them first.
PaneMenuState CQRXCustomGraph::MenuState(gdi::POINT click) const {
  PaneMenuState s;
  s.playbackMode = m_nPlaybackMode;
  s.selectionKind = m_graph.m_nHitType;
  s.hitState = m_graph.HitTestTitleRects(click.x, click.y) >= 0 ? 3 : 0;
  s.graphType = m_graphType;
  s.showQuotation = m_graph.m_bShowQuotation;
  s.invertAxis = m_graph.m_bInvertY;
  s.linkWindow = m_graph.m_bLinkWnd;
  s.cursorLink = Graph_CrossLink().linked;
  s.categories = m_menuCategories;
  s.recentIndicators = RecentIndicatorList_Instance().GetReversed();
  return s;
}

// An active tool or switched-off menus stop the menu, but the indicator selected by an earlier
// title click is forgotten even then.
void CQRXCustomGraph::OnContextMenu(QPoint screen) {
  m_pSelIndicator = nullptr;
  if (m_nToolType != kToolNone || !m_bShowMenu) return;
  // The catalogue is loaded anew each time, so the categories follow changes in the user's
  // indicators.
  m_dlgUserIndicator.LoadCatalogue();
  m_menuCategories = PaneMenu_MenuCategories(m_dlgUserIndicator.UserList());
  IndicatorCategories() = &m_menuCategories;
  const QPoint local = mapFromGlobal(screen);
  m_ptContextMenu = gdi::POINT{local.x(), local.y()};
  // The owner knows the point before any command of the menu arrives.
  PostWord(PageWord_Keyword(WND_CHART_WORDS, "SWND_POINT", InOwner(m_ptContextMenu)));
  const std::optional<PaneMenu> menu = PaneMenuChoice(MenuState(m_ptContextMenu));
  if (!menu) return;
  // Id 0 means the menu was closed without a choice.
  if (const int id = TrackMenu(*menu, screen)) OnCommand(id);
}

void CQRXCustomGraph::SelectContract() {
  CPublicDefine::GetInstance().SetSelectedContract(m_graph.m_instr.contractCode);
}

// Tried in this order: commands the owner handles go out as a word, cycle ids change the cycle,
// the switch covers the pane's own commands, and indicator commands go to PaneWindows. An id
// matching none of these does nothing.
void CQRXCustomGraph::OnCommand(int id) {
  if (const char* word = PaneCommand_Word(id)) {
    PostWord(PageWord_Command(WND_CHART_WORDS, word));
    return;
  }
  if (id >= kPaneCycleFirst && id <= kPaneCycleLast) {
    OnCycleCommand(id);
    return;
  }
  PaneWindows& windows = PaneWindows_Get();
  const std::string code = m_graph.m_instr.contractCode;
  auto* mainWindow = qobject_cast<QWidget*>(MainWindow());
  switch (id) {
    case kPaneTradeContract:
      SelectContract();
      // A copy: the chart's text may change before the word is read.
      PostWord(PageWord_Keyword(WND_CHART_WORDS, "TRADER_MSG", code));
      return;
    case kPaneCodeInfo: windows.ShowCodeInfo(this, code); return;
    case kPaneTradeInfoQuery: windows.ShowTradeInfoQuery(this, code); return;
    case kPaneLinkWindow: m_graph.m_bLinkWnd = !m_graph.m_bLinkWnd; return;
    case kPanePickContract: {
      std::string picked;
      // A cancelled choice and an empty code both leave the chart as it is. SelectContract comes
      // after ChangeContract because it reads the code from the chart.
      if (!windows.PickContract(this, picked) || picked.empty()) return;
      ChangeContract(picked);
      SelectContract();
      return;
    }
    case kPaneAddUserSel: PostWord(PageWord_Keyword(WND_CHART_WORDS, "ADDUSERMSG_MSG", code)); return;
    case kPanePriceAlert: windows.ShowPriceAlert(this, code); return;
    case kPaneManageAlerts: windows.ShowAlertManager(this); return;
    case kPaneMarketRadar: windows.ShowMarketRadar(this); return;
    case kPaneTriggeredAlerts:
      // The triggered-alert window on the price-alert list (kind 1).
      if (QObject* main = MainWindow()) WindowBus::Instance().Send(main, WindowMessage(WND_NOTIFY, 24, {}, 1));
      return;
    case kPaneToolBox: windows.ShowToolBox(mainWindow); return;
    case kPaneDrawOrder: windows.ShowDrawOrderPanel(mainWindow); return;
    case kPaneOrderPanel: windows.ShowOrderPanel(mainWindow, code); return;
    case kPaneShowQuotation:
      m_graph.m_bShowQuotation = !m_graph.m_bShowQuotation;
      Invalidate();
      return;
    case kPaneInvertAxis:
      m_graph.m_bInvertY = !m_graph.m_bInvertY;
      Invalidate();
      return;
    // Only sets the tool. Until it is back at kToolNone, OnContextMenu opens no menu.
    case kPaneRangeZoom: m_nToolType = kToolZoomRect; return;
    case kPaneRangeStats: m_nToolType = kToolStatRect; return;
    case kPaneCursorLink: Graph_CrossLink().linked = !Graph_CrossLink().linked; return;
    case kPaneDeleteDrawing:
      // The store is written only when a drawing was really removed.
      if (m_graph.DeleteSelectedToolItem()) SaveToolData();
      return;
    case kPaneDeleteLineOrder: DeleteHitLineOrder(); return;
    case kPaneLineOrderProps: OnLineOrderProperties(); return;
    case kPaneDeleteAllLines:
      SendDeleteAllLineOrders();
      Invalidate();
      return;
    default: break;
  }
  // Categories and recent indicators are lists of varying length, so their ids are tested as
  // ranges and the others one by one.
  const bool indicatorCommand =
      id == kPaneIndicatorParams || id == kPaneDeleteSubWindow || id == kPaneStrategyLibrary ||
      id == kPaneDeleteIndicator || id == kPaneModifyParams || id == kPaneModifyFormula || id == kPaneStrategyReport ||
      id == kPaneStrategyLog || id == kPaneStrategyRunInfo || id == kPaneAddStrategyFree ||
      (id >= kPaneCategoryFirst && id <= kPaneCategoryLast) || (id >= kPaneRecentFirst && id <= kPaneRecentLast);
  if (indicatorCommand) windows.IndicatorCommand(*this, id);
}

void CQRXCustomGraph::OnCycleCommand(int id) {
  const auto [value, unit] = PaneMenu_CycleOfCommand(id);
  ChangeCycle(value, unit);
}

// The line is paused first, then edited, then sent on as modified or, after a cancel, as resumed.
// The lock covers only marking it inactive and copying it, so it is not held while the dialog is
// open.
void CQRXCustomGraph::OnLineOrderProperties() {
  if (m_graph.m_nHitType != 7 || m_graph.m_pOrderData == nullptr) return;
  std::optional<DrawOrderLine> line;
  {
    auto held = m_graph.orderMarks().Lock();
    auto& lines = m_graph.m_pOrderData->arryDraworderdata;
    const int at = m_graph.m_nHitItem;
    // The index dates from an earlier hit test and the list may have shrunk since, so it is
    // checked under the lock. Out of range, line stays empty and nothing is sent.
    if (at >= 0 && at < static_cast<int>(lines.size())) {
      lines[at].active = false;
      line = lines[at];
    }
  }
  if (!line) return;
  SendMain("LINE_ORDER_PASE", *line);
  // The dialog works on a second copy, so after a cancel the line goes out as it was paused.
  DrawOrderLine edited = *line;
  if (PaneWindows_Get().EditLineOrder(this, edited, m_graph.m_instr.unitChange, m_graph.m_instr.nDot)) {
    // Only these three values are taken over; other changes in the edited copy have no effect.
    line->price = edited.price;
    line->volume = edited.volume;
    line->chaseTicks = edited.chaseTicks;
    SendMain("LINE_ORDER_MODIFY_PLAY", *line);
  } else {
    SendMain("LINE_ORDER_PLAY", *line);
  }
}

// ---- contract paging -------------------------------------------------------------------

bool CQRXCustomGraph::StepContract(int step) {
  // A reference into the chart, so its text changes during ChangeContract. The new contract is
  // kept in next, a string of its own.
  const std::string& code = m_graph.m_instr.contractCode;
  std::string next;
  // A group pane moves within its group's contracts, any other pane along the quote-list tree. A
  // negative step goes back.
  if (m_bGroupGraph) {
    const std::vector<std::string> group = PaneWindows_Get().GroupContracts(m_strGroupName);
    next = step < 0 ? Str_PrevInList(group, code) : Str_NextInList(group, code);
  } else {
    next = HqList_StepContract(HqListCache(), code, step);
  }
  // A contract not found (also one not in its group) has no neighbour: nothing changes.
  if (next.empty() || next == code) return false;
  ChangeContract(next);
  return true;
}

bool CQRXCustomGraph::ShowPrevContract() { return StepContract(-1); }
bool CQRXCustomGraph::ShowNextContract() { return StepContract(1); }

// ---- mouse, notices, timer -------------------------------------------------------------

void CQRXCustomGraph::OnLButtonDown(gdi::POINT p) {
  const QPoint screen = mapToGlobal(QPoint(p.x, p.y));
  // The areas are tested in order: cycle selector, contract buttons, indicator titles. The first
  // match handles the press; a press outside them goes to the base control.
  if (m_graph.HitTestCycleSelector(p.x, p.y)) {
    if (const int id = TrackMenu(PaneMenu_Cycle(), screen)) OnCycleCommand(id);
    return;
  }
  if (m_graph.m_bShowContractButtons && m_graph.m_rcPrevContract.Contains(p)) {
    ShowPrevContract();
    // After the contract change the base control still gets the press, unlike a press on the cycle
    // selector or a title.
    CQRXStockGraphCtrl::OnLButtonDown(p);
    return;
  }
  if (m_graph.m_bShowContractButtons && m_graph.m_rcNextContract.Contains(p)) {
    ShowNextContract();
    CQRXStockGraphCtrl::OnLButtonDown(p);
    return;
  }
  // The title's position names an entry of the list the chart type shows
  // (the minute chart's indicators sit in the minute list).
  const int hit = m_graph.HitTestTitleRects(p.x, p.y);
  const auto& list = m_graphType == 1 ? m_graph.m_instr.arryIndicatorMinute : m_graph.m_instr.arryIndicator;
  // The title rectangles and the list may differ in length, so a hit beyond the list is treated as
  // an ordinary press.
  if (hit >= 0 && hit < static_cast<int>(list.size())) {
    // Records which indicator the replace menu refers to before any of its commands runs.
    m_pSelIndicator = list[hit];
    m_dlgUserIndicator.LoadCatalogue();
    m_menuCategories = PaneMenu_MenuCategories(m_dlgUserIndicator.UserList());
    IndicatorCategories() = &m_menuCategories;
    if (const int id = TrackMenu(PaneMenu_Replace(m_menuCategories), screen)) OnCommand(id);
    return;
  }
  CQRXStockGraphCtrl::OnLButtonDown(p);
}

void CQRXCustomGraph::OnLButtonUp(gdi::POINT p) {
  // Qt does not support exceptions passing through its event loop, so whatever the base handler
  // throws is logged and ends here.
  try {
    CQRXStockGraphCtrl::OnLButtonUp(p);
  } catch (...) {
    Log_Default("CQRXCustomGraph::OnLButtonUp", "图形控件鼠标左键处理异常");
  }
}

bool CQRXCustomGraph::OnLButtonDblClk(gdi::POINT p) {
  // The owner knows the point when it handles the word.
  if (Owner() != nullptr) {
    PageWord_PostAt(Owner(), WND_CHART_WORDS, InOwner(p), PageWord_Command(WND_CHART_WORDS, "DBCLK"));
  }
  return CQRXStockGraphCtrl::OnLButtonDblClk(p);
}

std::intptr_t CQRXCustomGraph::OnWindowMessage(const WindowMessage& message) {
  // The base control handles each message first; for chart notices its result is then replaced by
  // that of OnChartNotify.
  const std::intptr_t handled = CQRXStockGraphCtrl::OnWindowMessage(message);
  if (message.message != WND_CHART_NOTICE) return handled;
  return OnChartNotify(static_cast<int>(message.code), 0);
}

std::intptr_t CQRXCustomGraph::OnChartNotify(int code, std::intptr_t) {
  // Pressing the left button in a chart makes its contract the selected one for the program; other
  // notices are just answered with 1.
  if (code == kNoticeLeftPress) SelectContract();
  return 1;
}

void CQRXCustomGraph::OnTimer(int id) {
  // The constructor connects m_timer2 with id 2; another id is ignored.
  if (id != 2) return;
  // Outside the historical simulation the repaint is asked for without the host lock. In it, the
  // guard holds the lock until the method returns.
  if (Trade_GetTradeEnv() != ENV_HIS_SIM) {
    Invalidate();
    return;
  }
  // The playback threads change the chart's data under the host lock.
  ChartResultsGuard guard(m_hostLock, "CQRXCustomGraph::OnTimer");
  Invalidate();
}

// Starting a timer that already runs restarts it with the new interval, so no stop is needed
// before.
void CQRXCustomGraph::StartRepaintTimer(int intervalMs) { m_timer2.start(intervalMs); }
void CQRXCustomGraph::StopRepaintTimer() { m_timer2.stop(); }
