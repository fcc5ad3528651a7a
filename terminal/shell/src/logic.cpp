// The logic module: the adapter, the data thread, the workers and the release.
#include "shell/logic.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "chart/order_marks.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/loginstate.h"
#include "gateways/hq_config.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "marketdata/replaydb.h"
#include "marketdata/tickregistry.h"
#include "platform/installdir.h"
#include "shell/recent_indicators.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "strategyhost/playback.h"
#include "trading/branding.h"
#include "trading/data_step.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"

namespace {

constexpr const char* kRelease = "Logic_Local_Release";
constexpr const char* kDrawLine = "LogicClass::HandleDrawLineOrder";

constexpr const char* kGraphName = "SendDataToGraphThread等";
constexpr const char* kListName = "HandleListDataCallback处理列表数据等";
constexpr const char* kServerName = "SendDataToServerThread处理发送数据数据等";
constexpr const char* kWatchedName = "GuangZhuThread处理发送数据数据等";
constexpr const char* kDrawLineName = "HandleDrawLineOrderThread处理画线下单等";

// The logic object whose adapter is loaded: the adapter's C callbacks carry
// no argument (one adapter a process).
std::atomic<LogicClass*> g_adapterOwner{nullptr};

// Quote times closer than this are the same quote.
constexpr double kSameQuoteTime = 1e-8;

void NameThisThread(const std::string& name) {
  ::pthread_setname_np(::pthread_self(), Logic_SystemThreadName(name).c_str());
}

bool SameQuoteTime(const std::map<std::string, QuoteRecord>& last, const std::string& code, const QuoteRecord& q) {
  const auto it = last.find(code);
  return it != last.end() && std::fabs(it->second.tradeTime - q.tradeTime) < kSameQuoteTime;
}

}  // namespace

bool Logic_DataStepPauses(std::uint32_t mask) {
  return mask == SUB_MODAL || mask == SUB_POLICY || mask == SUB_CONDITION;
}

std::string Logic_SystemThreadName(const std::string& name) {
  size_t end = std::min<size_t>(name.size(), 15);
  // Back off continuation bytes so that no character is cut.
  while (end > 0 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

LogicServices LogicServices::Defaults() {
  LogicServices s;
  s.clockMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  s.cacheTick = [](const std::string& code) { return DataClass_Instance().GetCacheTick(code); };
  s.reportLoginStatus = [](int kind, const std::string& user, const std::string& app) {
    return User_ReportLoginStatus(kind, user, app);
  };
  s.appName = [] {
    const SysDataRecord brand = Trade_GetSysData();
    return !brand.bShowQuarrixPic && !brand.strJianCheng.empty() ? brand.strJianCheng : std::string("量化");
  };
  s.askErrorReport = [](const std::string& user) {
    return CFuturesInstrumentInfo::RequestWebText("user/UserFag.ashx?AppKey=%s", user);
  };
  s.setClosing = Pm_SetClosing;
  s.stopPlayback = [] { Pm_StopPlayback(0); };
  s.notifyModelsEnded = Trade_NotifyModelsEnded;
  s.releaseModels = Modal_Release;
  s.releaseHost = [] { Pm_Release(); };
  s.releaseFiles = File_Release;
  s.releaseTrade = Trade_Exit;
  s.releaseKline = Kline_Release;
  s.releaseData = Data_ReleaseAllSeries;
  s.closeReplayDb = Data_HisDbClose;
  return s;
}

bool LogicClass::PassClock::Due(std::int64_t now, std::int64_t period) {
  if (!started) {
    started = true;
    last = now;
  }
  return now - last > period;
}

LogicClass::LogicClass() : m_services(LogicServices::Defaults()), m_adapterQueue(kDataStepPause) {
  m_adapterQueue.SetStep([this](const QuoteRecord& record) { return StepAdapterQuote(record); });
}

LogicClass::~LogicClass() {
  // At exit without a release: the threads end before the object goes; the
  // services are left to the process's end.
  StopWorkers();
  m_policyFunQuit = 0;
  m_adapterQueue.Close();
  if (m_dataThread.joinable()) m_dataThread.join();
  if (m_hqLibrary.IsOpen() && m_hqDelete) {
    Hq_SetBinding(HqBinding{});
    m_hqDelete();
    g_adapterOwner = nullptr;
  }
}

void LogicClass::SetServices(LogicServices services) { m_services = std::move(services); }

void LogicClass::SetAdapterFolder(std::string folder) { m_adapterFolder = std::move(folder); }

LogicClass& LogicClass_Instance() {
  static LogicClass logic;
  return logic;
}

std::string LogicClass::UserId() const { return CFuturesInstrumentInfo::GetUserId(); }

void LogicClass::Post(std::function<void()> call) {
  if (LogicMainWindow* w = m_pMainDlg.load()) w->PostToWindow(std::move(call));
}

LoopThreadClass* LogicClass::Worker(const std::string& name) {
  const std::pair<const char*, LoopThreadClass*> workers[] = {
      {kGraphName, &SendDataToGraphThread},   {kListName, &HandleListDataCallback},
      {kServerName, &SendDataToServerThread}, {kWatchedName, &GuangZhuThread},
      {kDrawLineName, &HandleDrawLineOrderThread}};
  for (const auto& [workerName, thread] : workers)
    if (name == workerName) return thread;
  return nullptr;
}

// ---- adapter -------------------------------------------------------------------------

bool LogicClass::HqAdapter_Load(const std::string& server, int port) {
  const char* fn = "HqAdapter_Load";
  const std::string folder = m_adapterFolder.empty() ? plat::ProgramDir() : m_adapterFolder;
  const std::string path = folder + "/" + quotefeed::kLibraryFile;
  if (!m_hqLibrary.Open(path)) {
    Log_Default(fn, "%s: %s", path.c_str(), m_hqLibrary.Error().c_str());
    return false;
  }
  m_hqInit = m_hqLibrary.Function<Hq_Init_t>("Hq_Init");
  m_hqDelete = m_hqLibrary.Function<Hq_Delete_t>("Hq_Delete");
  m_hqSub = m_hqLibrary.Function<Hq_Sub_Code_t>("Hq_Sub_Code");
  m_hqUnSub = m_hqLibrary.Function<Hq_UnSub_Code_t>("Hq_UnSub_Code");
  const auto forget = [this] {
    m_hqLibrary.Close();
    m_hqInit = nullptr;
    m_hqDelete = nullptr;
    m_hqSub = nullptr;
    m_hqUnSub = nullptr;
  };
  if (!m_hqInit || !m_hqDelete || !m_hqSub || !m_hqUnSub) {
    Log_Default(fn, "%s lacks an entry point", path.c_str());
    forget();
    return false;
  }
  g_adapterOwner = this;
  if (!m_hqInit(&LogicClass::Logic_HqDataCallBack, &LogicClass::Logic_HqMsgCallBack, server.c_str(), port)) {
    Log_Default(fn, "Hq_Init %s:%d failed", server.c_str(), port);
    m_hqDelete();
    g_adapterOwner = nullptr;
    forget();
    return false;
  }
  // Subscriptions of market data reach the adapter from now on.
  Hq_SetBinding(HqBinding{[sub = m_hqSub](const std::string& code) { return sub(code.c_str()); },
                          [unsub = m_hqUnSub](const std::string& code) { return unsub(code.c_str()); }});
  return true;
}

void LogicClass::Logic_HqDataCallBack(const QuoteRecord* record) {
  LogicClass* owner = g_adapterOwner.load();
  if (record != nullptr && owner != nullptr) owner->PushAdapterQuote(*record);
}

void LogicClass::Logic_HqMsgCallBack(const int32_t*) {}

void LogicClass::PushAdapterQuote(const QuoteRecord& record) {
  if (m_policyFunQuit.load() != 1) return;
  // The aliases, then the quote, queued together (kept between quotes: no
  // allocation a quote once grown).
  thread_local std::vector<QuoteRecord> records;
  records.clear();
  if (!CFuturesInstrumentInfo::MakeAliasQuotes(record, records)) records.clear();
  if (records.empty()) {
    m_adapterQueue.Push(record);
    return;
  }
  records.push_back(record);
  m_adapterQueue.Push(records);
}

// ---- data thread ---------------------------------------------------------------------

bool LogicClass::StepAdapterQuote(const QuoteRecord& record) {
  thread_local std::string code;  // the data thread's, or a pushing thread's
  code.assign(quotefeed::InstrumentCode(record));
  const std::uint32_t mask = static_cast<std::uint32_t>(DataClass_Instance().GetSubTypes(code));
  Logic_HandleQuote(record, mask);
  return Logic_DataStepPauses(mask);
}

void LogicClass::Policy_DataFun() {
  NameThisThread("Policy_DataFun");
  // Returns once the queue is closed (StopDataThread).
  m_adapterQueue.RunDataThread();
  Log_Default("Policy_DataFun", " g_policyFunQuit=%d", m_policyFunQuit.load());
}

void LogicClass::StartDataThread() {
  if (m_dataThread.joinable()) return;
  m_policyFunQuit = 1;
  // The step's chart block fills this module's chart queue.
  LogicStepTargets targets = Logic_SetStepTargets({});
  targets.chartQueue = [this](const QuoteRecord& q) { m_chartQueue.Push(q); };
  Logic_SetStepTargets(std::move(targets));
  m_adapterQueue.Open();
  m_dataThread = std::thread([this] { Policy_DataFun(); });
}

void LogicClass::StopDataThread() {
  m_policyFunQuit = 0;
  // No quote is queued from now on, and a step a pushing thread runs has ended.
  m_adapterQueue.Close();
  if (!m_dataThread.joinable()) return;
  m_dataThread.join();
  LogicStepTargets targets = Logic_SetStepTargets({});
  targets.chartQueue = nullptr;
  Logic_SetStepTargets(std::move(targets));
}

// ---- workers -------------------------------------------------------------------------

void LogicClass::StartWorkers() {
  const auto start = [this](LoopThreadClass& thread, const char* name, std::function<void()> pass) {
    thread.Start(
        [name, pass = std::move(pass), named = false](void*) mutable {
          if (!named) {
            NameThisThread(name);
            named = true;
          }
          pass();
          return true;
        },
        name, this);
  };
  start(SendDataToGraphThread, kGraphName, [this] { ChartPass(std::chrono::milliseconds(50)); });
  start(HandleListDataCallback, kListName, [this] {
    ListPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  start(SendDataToServerThread, kServerName, [this] {
    LoginStatePass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  start(GuangZhuThread, kWatchedName, [this] {
    WatchedPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  start(HandleDrawLineOrderThread, kDrawLineName, [this] {
    if (!HandleDrawLineOrder()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
}

void LogicClass::StopWorkers() {
  for (LoopThreadClass* t : {&SendDataToServerThread, &SendDataToGraphThread, &HandleListDataCallback,
                             &GuangZhuThread, &HandleDrawLineOrderThread})
    if (t->HasThread()) t->Stop();  // ends the loop and joins the thread
}

void LogicClass::ChartPass(std::chrono::milliseconds wait) {
  QuoteRecord q;
  if (!m_chartQueue.WaitPop(q, wait)) return;
  LogicMainWindow* w = m_pMainDlg.load();
  std::vector<QuoteRecord> batch;
  do {
    const int env = tradeEnv.load();
    if (w != nullptr && w->IsInitDone() && (env == ENV_REAL_SIM || env == ENV_REAL)) batch.push_back(q);
  } while (m_chartQueue.TryPop(q));
  if (batch.empty()) return;
  Post([w, batch = std::move(batch)] {
    for (const QuoteRecord& quote : batch) w->DispatchTick(quote);
  });
}

void LogicClass::ListPass() {
  if (!m_listClock.Due(m_services.clockMs(), kListPassMs)) return;
  std::vector<QuoteRecord> changed;
  {
    std::lock_guard guard(m_hqLock);
    for (const std::string& code : m_listCodes) {
      const QuoteRecord q = m_services.cacheTick(code);
      if (SameQuoteTime(m_lastListQuote, code, q)) continue;
      m_lastListQuote[code] = q;
      changed.push_back(q);
    }
  }
  if (!changed.empty()) {
    LogicMainWindow* w = m_pMainDlg.load();
    Post([w, changed = std::move(changed)] {
      for (const QuoteRecord& quote : changed) {
        w->DispatchListQuote(quote);
        if (w->QuickOrderBoxShown()) w->RefreshQuickOrderQuote(quote);
      }
    });
  }
  m_listClock.last = m_services.clockMs();
}

void LogicClass::LoginStatePass() {
  if (!m_loginClock.Due(m_services.clockMs(), kLoginStatePassMs)) return;
  const int answer = m_services.reportLoginStatus(kLoginReportPeriodic, UserId(), m_services.appName());
  if (answer == kLoginCloseWindow) {
    Log_Default("SendDataToServerThread", "login state %d: the terminal closes", answer);
    LogicMainWindow* w = m_pMainDlg.load();
    Post([w] { w->RequestClose(); });
  }
  m_loginClock.last = m_services.clockMs();
}

void LogicClass::WatchedPass() {
  const std::int64_t now = m_services.clockMs();
  // Both clocks start at the first pass.
  const bool errorCheckDue = m_errorClock.Due(now, kErrorReportCheckMs);
  if (m_watchedClock.Due(now, kWatchedPassMs)) {
    LogicMainWindow* w = m_pMainDlg.load();
    if (const auto codes = w != nullptr ? w->WatchedContracts() : std::nullopt) {
      std::vector<QuoteRecord> changed;
      for (const std::string& code : *codes) {
        const QuoteRecord q = m_services.cacheTick(code);
        if (SameQuoteTime(m_watchedQuotes, code, q)) continue;
        m_watchedQuotes[code] = q;
        changed.push_back(q);
      }
      if (!changed.empty())
        Post([w, changed = std::move(changed)] {
          for (const QuoteRecord& quote : changed) w->UpdateWatchedRow(quote);
        });
    }
    m_watchedClock.last = m_services.clockMs();
  }
  if (errorCheckDue) {
    // A failed query or upload changes nothing: asked again next time.
    if (m_services.askErrorReport(UserId()) == "1") {
      if (m_services.uploadErrorInfo)
        m_services.uploadErrorInfo();
      else
        Log_Default("GuangZhuThread", "error information asked for; no upload available");
    }
    m_errorClock.last = m_services.clockMs();
  }
}

bool LogicClass::HandleDrawLineOrder() {
  TradeVar r;
  if (!Trade_GetOrderLineQueue().Pop(r)) return false;
  DRAWORDREALTIME& marks = DRAWORDREALTIME::Instance();
  switch (r.tradeListType) {
    case kLineErase:
      Log_Default(kDrawLine, "@@@删除画线 tradeVar.strCode=%s tradeVar.orderRef=%d", r.strCode.c_str(), r.orderRef);
      marks.delCondition(r.strCode, r.orderRef);
      break;
    case kLineDrawCondition: {
      Log_Default(kDrawLine, "@@@加入条件单画线 tradeVar.strCode=%s tradeVar.orderRef=%d", r.strCode.c_str(),
                  r.orderRef);
      DrawOrderLine line;
      line.kind = r.drawOrderType;
      // At its trigger price: a limit or reversal line's level is dVar1 (price
      // holds the last price at registration, which is not where the line is).
      const bool level = r.conditionType == Oneway_Limit_Kaiping || r.conditionType == Oneway_Limit_FanShou;
      line.price = level && r.dVar1 != 0 ? r.dVar1 : r.price;
      line.volume = r.vol;
      line.id = r.orderRef;
      line.code = r.strCode;
      line.chaseTicks = r.addPrice;
      marks.addCondition(line);
      break;
    }
    case 0: {
      std::vector<PositionData> positions;
      Trade_GetPolicyTrade().GetAllPositions(positions);
      Log_Default(kDrawLine, "@@@画线下单加入持仓线 positionClassVec.size=%d ", static_cast<int>(positions.size()));
      // Both lines of each contract, by their direction (3 long, 1 short).
      struct Lines {
        int longVol = 0, shortVol = 0;
        double longPrice = 0, shortPrice = 0;
      };
      std::map<std::string, Lines> byCode;
      std::vector<std::string> order;
      for (const PositionData& p : positions) {
        auto [it, added] = byCode.try_emplace(p.strCode);
        if (added) order.push_back(p.strCode);
        if (p.direction == 3) {
          it->second.longVol = p.vol;
          it->second.longPrice = p.dPositionAvgPrice;
        } else {
          it->second.shortVol = p.vol;
          it->second.shortPrice = p.dPositionAvgPrice;
        }
      }
      const bool playback = tradeEnv.load() == ENV_HIS_SIM;
      for (const std::string& code : order) {
        const Lines& l = byCode[code];
        if (playback)
          Log_Default(kDrawLine, "@@@加入持仓线 tradeVar.strCode=%s tradeVar.vol=%d", code.c_str(), l.longVol);
        else
          Log_Default(kDrawLine, "@@@加入持仓线  strCode=%s  vol=%d", code.c_str(), l.longVol);
        marks.eventTurnover(code, l.longVol, l.shortVol, l.longPrice, l.shortPrice);
      }
      if (!playback) {
        for (const std::string& code : m_previousPositionCodes)
          if (!byCode.contains(code)) marks.eventTurnover(code, 0, 0, 0, 0);
        m_previousPositionCodes = std::move(order);
      }
      break;
    }
    case kLineEraseAll:
      Log_Default(kDrawLine, "@@@画线下单删除所有画线  ");
      marks.clearAll();
      return true;
    default:
      return true;  // consumed and ignored
  }
  LogicMainWindow* w = m_pMainDlg.load();
  Post([w] { w->NotifyLineOrders(); });
  return true;
}

// ---- playback ------------------------------------------------------------------------

void LogicClass::Logic_PlaybackTickCallBack(bool ended, const TickValue* tick) {
  LogicMainWindow* w = m_pMainDlg.load();
  if (ended) {
    if (!Pm_IsClosing()) Post([w] { w->EnablePlaybackControls(); });
    return;
  }
  if (tick == nullptr) return;
  const QuoteRecord quote = Data_TickToQuote(*tick);
  // Environment 0: the local matcher and the condition queue; every
  // environment: the position lines.
  Trade_PushQuote(quote);
  Post([w, quote] { w->DispatchTick(quote); });
}

// ---- start and release ---------------------------------------------------------------

bool Logic_QuoteServerFromLoginFile(std::string& host, int& port) {
  HqLoginConfig record;
  HqConfig_Read("HQ MQTT", record);  // a quote section names no user
  record.ClearPassword();
  if (record.IP.empty() || !Md_IsHostName(record.IP)) return false;
  const std::string& text = record.Port;
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::stoi(text);
  if (value < 1 || value > 65535) return false;
  host = record.IP;
  port = value;
  return true;
}

std::string LogicClass::Logic_Init(LogicMainWindow* dlg) {
  const char* fn = "LogicClass::Logic_Init";
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_MQTT);
  if (Logic_QuoteServerFromLoginFile(host, port)) Log_Default(fn, "行情服务器取自登录文件");
  Log_Default(fn, "qzj  %s:%d", host.c_str(), port);
  if (!HqAdapter_Load(host, port)) return kHqAdapterFailText;
  StartDataThread();
  m_pMainDlg = dlg;
  TradeSetEnv(ENV_REAL_SIM);
  StartWorkers();
  std::vector<IndicatorEntry> indicators;
  File_GetAllIndicators(indicators, UserId());
  Trade_GetSoundPlayer().SetEnabled(true);
  if (m_services.startAlertEngine) m_services.startAlertEngine();
  RecentIndicatorList_Instance().Load();
  return {};
}

void LogicClass::Logic_Local_Release() {
  // 1. The strategy host learns that the terminal closes.
  if (m_services.setClosing) m_services.setClosing(true);
  // 2. The workers, each joined.
  StopWorkers();
  // 3. The data thread: playback stopped, the loop left and the thread joined
  //    before anything it uses goes.
  if (m_policyFunQuit.load() == 1) {
    if (m_services.stopPlayback) m_services.stopPlayback();
    StopDataThread();
    Log_Default(kRelease, "OnClose  g_policyFunQuit=%d\r\n", m_policyFunQuit.load());
  }
  // 4. Each model's end noticed, then the models released.
  if (m_services.notifyModelsEnded) m_services.notifyModelsEnded();
  if (m_services.releaseModels) m_services.releaseModels();
  // 5, 6. The data thread has ended already (joined in step 3).
  Log_Default(kRelease, "Sleep");
  Log_Default(kRelease, "CloseHandle(g_hThreadData);");
  Log_Default(kRelease, "Pm_Release");
  if (m_services.releaseHost) m_services.releaseHost();
  Log_Default(kRelease, "UI_FileSettingRelease");
  if (m_services.releaseFiles) m_services.releaseFiles();
  Log_Default(kRelease, "TradeRelease");
  if (m_services.releaseTrade) m_services.releaseTrade();
  Log_Default(kRelease, "Kline_Release");
  if (m_services.releaseKline) m_services.releaseKline();
  Log_Default(kRelease, "DataRelease");
  if (m_services.releaseData) m_services.releaseData();
  Log_Default(kRelease, "HqAdapter_Release");
  if (m_hqLibrary.IsOpen()) {
    Hq_SetBinding(HqBinding{});
    if (m_hqDelete) m_hqDelete();
    g_adapterOwner = nullptr;
    m_hqLibrary.Close();
    m_hqInit = nullptr;
    m_hqDelete = nullptr;
    m_hqSub = nullptr;
    m_hqUnSub = nullptr;
  }
  // 13. The replay database.
  if (m_services.closeReplayDb) m_services.closeReplayDb();
  // 14. The alert engine's worker.
  if (m_services.stopAlertEngine) m_services.stopAlertEngine();
  m_pMainDlg = nullptr;
  m_chartQueue.Clear();
  m_adapterQueue.Clear();
}

void LogicClass::Logic_SubscribeListCodes(const std::vector<std::string>& codes) {
  std::lock_guard guard(m_hqLock);
  DataClass_Instance().UnSubCacheCodes(m_listCodes);
  DataClass_Instance().SubCacheCodes(codes);
  m_listCodes = codes;
  m_lastListQuote.clear();  // every code is sent again
}
