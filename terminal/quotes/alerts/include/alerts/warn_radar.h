// The price-alert and market-radar engine: the process-wide AlertEngine of
// the terminal. Three workers: the tick poller (every 2 s pass it queues the
// cached quote of each alert contract whose quote time changed), the alert
// check thread (tests the queued quotes against their alerts, a batch at a
// time) and the radar poller (every 3 s, while the radar is on, its settings
// are valid and the exchanges trade, asks the radar server for the events of
// the last 3 s). Alerts go to Warn_AddAlert once no engine lock is held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "alerts/alert_conditions.h"
#include "alerts/radar_matcher.h"
#include "foundation/loopthread.h"
#include "marketdata/quote_record.h"
#include "settings/alert_engine.h"

// What the engine asks of the rest of the terminal, each replaceable for
// tests. Defaults: WarnRadarServices::Defaults().
struct WarnRadarServices {
  std::function<std::int64_t()> clockMs;    // steady clock, milliseconds
  std::function<std::int64_t()> nowSeconds;  // wall clock, seconds since 1970
  std::function<QuoteRecord(const std::string& code)> cacheTick;  // DataClass::GetCacheTick
  std::function<void(const std::string& code)> subscribe;         // DataClass::SubCacheCode
  std::function<void(const std::string& code)> unsubscribe;       // DataClass::UnSubCacheCode
  // HTTP GET of a whole address; false (reply empty) on failure.
  std::function<bool(const std::string& address, std::string& reply)> httpGet;
  std::function<bool()> inTradingHours;                        // Trade_IsInTradingHours(now)
  std::function<std::vector<std::string>()> watchList;          // the watch list's codes (monitor range 1)
  std::function<std::string(const std::string& code)> nameOf;  // a contract's name, empty when unknown
  std::function<void(const FiredAlert&)> addAlert;             // Warn_AddAlert
  std::function<void()> playSound;                             // the alert sound, once
  // The radar server, "http://host:port", asked at every poll; the path and
  // query follow it. Default: the setting "RadarServer" of config/sysset.json,
  // else the history-data server's host on port 9015.
  std::function<std::string()> radarBase;
  // Worker periods.
  std::int64_t tickPassMs = 2000;
  std::int64_t radarPeriodMs = 3000;

  static WarnRadarServices Defaults();
};

class WarnRadarClass : public AlertEngine {
 public:
  explicit WarnRadarClass(WarnRadarServices services = WarnRadarServices::Defaults());
  // Release, then the object goes.
  ~WarnRadarClass() override;
  WarnRadarClass(const WarnRadarClass&) = delete;
  WarnRadarClass& operator=(const WarnRadarClass&) = delete;

  // Starts the three workers; a second Start while they run does nothing.
  // Window thread (the trading logic's start).
  void Start();
  // Ends the workers and waits for them (each ends within its current step).
  // Any thread but a worker's; a second call does nothing.
  void Release();
  // True while any worker thread is alive.
  bool HasWorkers() const;

  // AlertEngine. Window thread or any other; never called under an engine lock.
  // AddWarnCode takes the alert, replacing the code's alert whole, and
  // subscribes the code's cached quotes when the engine holds no
  // subscription of it yet (one a contract, however often its alert is
  // stored); AddWarnCodes does the same for each alert it takes and
  // publishes once.
  bool AddWarnCode(const std::string& code, const WarnCodeSetting& setting) override;
  std::size_t AddWarnCodes(const WarnCodeMap& alerts) override;
  void CopyWarnCodes(WarnCodeMap& out) override;
  void Radar_SetSetting(const RadarSetting& setting) override;
  void Radar_GetSetting(RadarSetting& out) override;
  bool IsRadarEnabled() override;
  void SetRadarEnabled(bool on) override;
  // Removes the alert of `code` and, when the engine subscribed it, its
  // cached-quote subscription.
  void DelWarnCode(const std::string& code) override;

  // Queues a quote of a contract that has an alert; others are dropped.
  void Warn_PushQuote(const QuoteRecord& quote);

  // One step of each worker, as the worker makes it (tests and benchmarks
  // drive them without the threads).
  // The tick poller: a pass when more than tickPassMs passed since the last.
  void Warn_PollCacheTicks();
  // The check thread: tests every queued quote, publishes the alerts once,
  // then hands them to addAlert and plays the sound once. The quotes tested.
  std::size_t Warn_CheckQueued();
  // The radar poller: one request and its events, when the radar may poll.
  // True when a request was made.
  bool Radar_PollOnce();
  // Quotes waiting for the check thread.
  std::size_t QueuedQuotes();
  // How many times the published map was copied from the live one (each copy
  // is as long as the map): what a load or a batch of quotes cost.
  std::size_t Publishes();

 private:
  // Under the alert lock.
  bool AddWarnCodeLocked(const std::string& code, const WarnCodeSetting& setting);
  void DelWarnCodeLocked(const std::string& code);
  void PublishLocked();
  bool Radar_CanPoll();
  void CheckThread();
  void RadarThread();
  // Waits up to `ms` or until Release; false once released.
  bool Pause(std::int64_t ms);

  WarnRadarServices m_services;
  AlertConditions m_conditions;  // check thread
  RadarMatcher m_radarMatcher;   // radar thread

  // The alert lock: the live and published maps and the subscribed codes.
  std::mutex m_alertLock;
  WarnCodeMap m_mapLive;
  WarnCodeMap m_mapPublished;
  std::size_t m_nPublishes = 0;
  std::map<std::string, std::string> m_mapSubscribed;

  // The alert quote queue, with its own lock (taken inside the alert lock).
  std::mutex m_queueLock;
  std::condition_variable m_queueReady;
  std::deque<QuoteRecord> m_queue;

  // The tick poller's own state.
  std::unordered_map<std::string, double> m_lastQueuedTime;
  std::int64_t m_lastPassMs = -1;

  // The radar lock: the live radar settings.
  std::mutex m_radarLock;
  RadarSetting m_radar;
  std::atomic<bool> m_bRadarEnabled{false};

  // Workers.
  std::mutex m_runLock;
  std::condition_variable m_stopped;
  std::atomic<bool> m_bStop{false};
  std::thread m_checkThread;
  std::thread m_radarThread;
  LoopThreadClass m_tickLoop;
};
