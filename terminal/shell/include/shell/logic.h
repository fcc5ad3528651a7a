// The terminal's logic module: between the quote adapter, the services and
// the main window.
//
// LoginPreInit prepares the services after a login (the login window's
// loader thread). Logic_Init (window thread) opens the quote adapter
// "quotefeed.so" of the program folder, starts the data thread and the five
// workers, and Logic_Local_Release stops all of it in a fixed order when the
// main window closes.
//
// Threads:
// - the adapter's thread: Logic_HqDataCallBack queues every quote (and the
//   alias quotes "ZL", "CL", "DY", "LX", "XY" of its contract first) on the
//   adapter queue (DataStepQueue); while the data thread sleeps or pauses
//   it runs the data step of what is queued then itself instead of waking
//   it;
// - the data thread "Policy_DataFun": takes every queued quote and runs the
//   trading core's data step (Logic_HandleQuote with the code's subscription
//   kinds), which also fills the chart queue; it sleeps only while nothing
//   is queued or another thread steps (a push it must take wakes it), and
//   after a quote it stepped whose kinds are exactly one of 0x80, 1, 8 it
//   takes nothing for 1 ms (a push meanwhile is stepped by its pusher).
//   Quotes are stepped one at a time, in the order queued, on whichever
//   thread;
// - five workers, normal priority: "SendDataToGraphThread等" (every queued
//   chart quote, woken by the push, to the page window), "HandleListDataCallback
//   处理列表数据等" (quote lists, every 800 ms), "SendDataToServerThread处理发送
//   数据数据等" (login state, every 3000 ms), "GuangZhuThread处理发送数据数据等"
//   (watched contracts every 3000 ms, the error-report check every 300000 ms),
//   "HandleDrawLineOrderThread处理画线下单等" (chart order lines). The system
//   sees each name cut to 15 bytes at a character boundary; logs show it whole.
// Workers reach the main window only through LogicMainWindow::PostToWindow.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/loopthread.h"
#include "marketdata/quote_record.h"
#include "platform/library.h"
#include "quotefeed/hq_api.h"
#include "shell/data_step_queue.h"
#include "shell/hq_lock.h"
#include "shell/logic_window.h"
#include "tradeapi/records.h"

struct TickValue;

// The adapter's failure text.
inline constexpr const char* kHqAdapterFailText = "行情适配器初始化失败,服务器不存在或者失去连接。";
// Worker periods (milliseconds).
inline constexpr std::int64_t kListPassMs = 800;
inline constexpr std::int64_t kLoginStatePassMs = 3000;
inline constexpr std::int64_t kWatchedPassMs = 3000;
inline constexpr std::int64_t kErrorReportCheckMs = 300000;

// The outside services the logic module calls, each replaceable for tests.
// Defaults: the services themselves (LogicServices::Defaults()).
struct LogicServices {
  // Steady clock in milliseconds.
  std::function<std::int64_t()> clockMs;
  // The cached quote of a quote-list or watched code (DataClass::GetCacheTick).
  std::function<QuoteRecord(const std::string& code)> cacheTick;
  // User_ReportLoginStatus(kind, user id, application name).
  std::function<int(int kind, const std::string& userId, const std::string& appName)> reportLoginStatus;
  // The application name: the brand's short name with a custom brand, else "量化".
  std::function<std::string()> appName;
  // The answer of the business server's "user/UserFag.ashx?AppKey=<id>".
  std::function<std::string(const std::string& userId)> askErrorReport;
  // Uploads the user's error information (the program sets UploadUserErrorInfo).
  std::function<bool()> uploadErrorInfo;
  // The alert engine's worker start and stop; empty until the engine exists.
  std::function<void()> startAlertEngine;
  std::function<void()> stopAlertEngine;
  // Release steps, in the order Logic_Local_Release calls them.
  std::function<void(bool)> setClosing;       // Pm_SetClosing
  std::function<void()> stopPlayback;         // Pm_StopPlayback(0)
  std::function<void()> notifyModelsEnded;    // Trade_NotifyModelsEnded
  std::function<void()> releaseModels;        // Modal_Release
  std::function<void()> releaseHost;          // Pm_Release
  std::function<void()> releaseFiles;         // File_Release
  std::function<void()> releaseTrade;         // Trade_Exit
  std::function<void()> releaseKline;         // Kline_Release
  std::function<void()> releaseData;          // the history series (Data_ReleaseAllSeries)
  std::function<void()> closeReplayDb;        // Data_HisDbClose

  static LogicServices Defaults();
};

// Whether the data thread takes nothing for kDataStepPause after its data
// step of a quote of these subscription kinds: the kinds are exactly one of
// SUB_MODAL (0x80), SUB_POLICY (1), SUB_CONDITION (8). Any thread.
inline constexpr std::chrono::milliseconds kDataStepPause{1};
bool Logic_DataStepPauses(std::uint32_t mask);

// The system's name of a thread: `name` cut to at most 15 bytes, never inside
// a UTF-8 character.
std::string Logic_SystemThreadName(const std::string& name);
// The quote server the gateway login file names for the quote adapter
// (section "HQ MQTT" of "Hq_Config.ini" beside the program: "IP" a host name
// or address, "Port" 1-65535): true with `host` and `port` set; false, both
// left as they were, when the file, the section or a valid pair is missing.
// Logic_Init prefers it to the server table's MQTT entry. Any thread.
bool Logic_QuoteServerFromLoginFile(std::string& host, int& port);

class LogicClass {
 public:
  LogicClass();
  ~LogicClass();
  LogicClass(const LogicClass&) = delete;
  LogicClass& operator=(const LogicClass&) = delete;

  // Replaces the services (before Logic_Init; tests).
  void SetServices(LogicServices services);
  // The program folder whose "quotefeed.so" Logic_Init opens (default the
  // installation folder; tests).
  void SetAdapterFolder(std::string folder);

  // Window thread. Opens the adapter with the MQTT quote server (server kind
  // 2), starts the data thread, sets the trading environment 1 and starts
  // the workers; then loads the user's indicators, switches the order sounds
  // on, starts the alert engine and reads the recent indicators. "" on
  // success, else kHqAdapterFailText with nothing started.
  std::string Logic_Init(LogicMainWindow* dlg);
  // Window thread. Stops everything in order; every log line names
  // "Logic_Local_Release". The data thread and each worker have ended
  // before anything they use is released. Safe without a Logic_Init.
  void Logic_Local_Release();
  // Window thread (the quote lists): the codes on screen. Cached-quote
  // subscriptions move from the old list to the new one, and every code is
  // sent again on the next list pass.
  void Logic_SubscribeListCodes(const std::vector<std::string>& codes);
  // Opens the adapter library and binds its four entry points; false, with
  // the library closed, when it is missing, lacks one, or Hq_Init fails.
  bool HqAdapter_Load(const std::string& server, int port);
  bool HqAdapterLoaded() const { return m_hqLibrary.IsOpen(); }

  // The adapter's callbacks (the adapter's thread), for the logic object
  // whose adapter is loaded.
  static void Logic_HqDataCallBack(const QuoteRecord* record);
  static void Logic_HqMsgCallBack(const int32_t* code);
  // The history playback's call-back (the playback thread): a tick becomes
  // a quote for the trading core (Trade_PushQuote) and the page window; the
  // end enables the playback panel unless the terminal is closing.
  void Logic_PlaybackTickCallBack(bool ended, const TickValue* tick);

  // Queues a quote (with its aliases) for the data step while the data
  // thread runs; steps them on this thread when the data thread sleeps
  // (DataStepQueue::Push). Any thread.
  void PushAdapterQuote(const QuoteRecord& record);
  bool DataThreadRunning() const { return m_dataThread.joinable(); }
  // The data thread alone (Logic_Init starts it; tests and benchmarks): the
  // data step's chart block is pointed at this module's chart queue, its
  // other targets stay as installed. The stop ends the loop, joins the
  // thread and takes the chart block away again.
  void StartDataThread();
  void StopDataThread();
  // The five workers alone (Logic_Init starts them; tests).
  void StartWorkers();

  // --- one pass of each worker, at the services' clock (tests call them) ---
  // Hands every queued chart quote over in one posted call, waiting up to
  // `wait` for the first. Live quotes reach the pages only once the window
  // finished its initialisation and in the environments 1 and 2.
  void ChartPass(std::chrono::milliseconds wait);
  void ListPass();
  void LoginStatePass();
  void WatchedPass();
  // One request of the trading core's order-line queue; false when none.
  bool HandleDrawLineOrder();

  // What the workers use (tests look at them).
  DataStepQueue& AdapterQueue() { return m_adapterQueue; }
  SafeQueue<QuoteRecord>& ChartQueue() { return m_chartQueue; }
  HqLockClass& HqLock() { return m_hqLock; }
  LoopThreadClass* Worker(const std::string& name);
  LogicMainWindow* MainWindow() const { return m_pMainDlg.load(); }
  void SetMainWindow(LogicMainWindow* window) { m_pMainDlg = window; }
  int PolicyFunQuit() const { return m_policyFunQuit.load(); }

  // The data thread's loop (Policy_DataFun).
  void Policy_DataFun();

 private:
  struct PassClock {
    bool started = false;
    std::int64_t last = 0;
    // True when more than `period` passed since the last noted time; the
    // first call only notes the time.
    bool Due(std::int64_t now, std::int64_t period);
  };
  void Post(std::function<void()> call);
  void StopWorkers();
  std::string UserId() const;

  LogicServices m_services;
  std::string m_adapterFolder;
  std::atomic<LogicMainWindow*> m_pMainDlg{nullptr};
  LoopThreadClass SendDataToGraphThread;
  LoopThreadClass HandleListDataCallback;
  HqLockClass m_hqLock;
  std::vector<std::string> m_listCodes;  // under m_hqLock
  LoopThreadClass SendDataToServerThread;
  LoopThreadClass GuangZhuThread;
  LoopThreadClass HandleDrawLineOrderThread;
  SafeQueue<QuoteRecord> m_chartQueue;
  std::map<std::string, QuoteRecord> m_lastListQuote;  // under m_hqLock

  // The adapter queue and the data step's gate: a quote is stepped by its
  // pusher while the data thread sleeps, else by the data thread.
  DataStepQueue m_adapterQueue;
  // The step of one adapter quote; true when the 1 ms pause follows.
  bool StepAdapterQuote(const QuoteRecord& record);
  std::atomic<int> m_policyFunQuit{0};
  std::thread m_dataThread;

  plat::SharedLibrary m_hqLibrary;
  Hq_Init_t m_hqInit = nullptr;
  Hq_Delete_t m_hqDelete = nullptr;
  Hq_Sub_Code_t m_hqSub = nullptr;
  Hq_UnSub_Code_t m_hqUnSub = nullptr;

  PassClock m_listClock, m_loginClock, m_watchedClock, m_errorClock;
  std::map<std::string, QuoteRecord> m_watchedQuotes;  // the watched worker's own
  std::vector<std::string> m_previousPositionCodes;    // the line worker's own
};

// The process-wide logic object (made at start-up, row 9).
LogicClass& LogicClass_Instance();

// The loader thread's preparation of the services after a login; false (with
// a log line) when the user databases, the trading module or the K-line
// store could not be made ready. The steps can be replaced (tests).
struct LoginPreInitSteps {
  std::function<bool(const std::string& userId)> userDatabases;
  std::function<bool()> tradeInit;
  std::function<bool()> klineInit;
  static LoginPreInitSteps Defaults();
};
bool LoginPreInit();
bool LoginPreInit(const LoginPreInitSteps& steps);
