/*
 * Runs price alerts and radar alerts on three workers. The tick loop polls cached ticks and queues
 * new ones through Warn_PushQuote; CheckThread drains the queue and tests each quote against
 * m_mapLive; RadarThread fetches radar events and passes them to the matcher. Edits go to
 * m_mapLive and are then copied to m_mapPublished, the map that CopyWarnCodes hands out. Where
 * both locks are held, m_alertLock is taken before m_queueLock. Release stops and joins the
 * workers, and Start may follow it again.
 */
#include "alerts/warn_radar.h"

#include <chrono>
#include <cmath>

#include "alerts/alert_lists.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "platform/sound.h"
#include "trading/risk_monitor.h"

WarnRadarServices WarnRadarServices::Defaults() {
  WarnRadarServices s;
  // A steady clock keeps the tick pass interval right when the system time is changed.
  s.clockMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  s.nowSeconds = [] { return static_cast<std::int64_t>(Time_GetNow()); };
  s.cacheTick = [](const std::string& code) { return DataClass_Instance().GetCacheTick(code); };
  s.subscribe = [](const std::string& code) { DataClass_Instance().SubCacheCode(code); };
  s.unsubscribe = [](const std::string& code) { DataClass_Instance().UnSubCacheCode(code); };
  s.httpGet = [](const std::string& address, std::string& reply) { return Http_GetUrl(address, reply); };
  s.inTradingHours = [] { return Trade_IsInTradingHours(Time_GetNow()); };
  // With this default, monitor range 1 matches no contract; an owner that wants that range has to
  // supply its own list.
  s.watchList = [] { return std::vector<std::string>(); };
  s.nameOf = [](const std::string& code) {
    InstrumentDetailInfo info;
    return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.strInstrumentNameCh : std::string();
  };
  s.addAlert = [](const FiredAlert& a) {
    Warn_AddAlert(a.strCode, a.strName, a.strMessage, a.nDirection, a.nListKind);
  };
  s.radarBase = [] { return File_GetServiceAddress("RadarServer", SERVER_HISDATA, 9015); };
  s.playSound = [] { plat::GetSoundPlayer()->PlayFile(File_GetInstallDir() + "/sound/alert.wav", true); };
  return s;
}

WarnRadarClass::WarnRadarClass(WarnRadarServices services) : m_services(std::move(services)) {}

// The workers use this object, and destroying a std::thread that is still joinable ends the
// program, so they are joined first.
WarnRadarClass::~WarnRadarClass() { Release(); }

void WarnRadarClass::Start() {
  std::lock_guard<std::mutex> run(m_runLock);
  // A joinable check thread means the workers already run, so a second Start does nothing.
  if (m_checkThread.joinable()) return;
  m_bStop = false;
  m_checkThread = std::thread([this] { CheckThread(); });
  m_radarThread = std::thread([this] { RadarThread(); });
  m_tickLoop.Start(
      [this](void*) {
        Warn_PollCacheTicks();
        return Pause(100);
      },
      "HandleGetTickDataCallBack处理预警接口");
}

void WarnRadarClass::Release() {
  {
    std::lock_guard<std::mutex> run(m_runLock);
    // The flag is set under m_runLock so that Pause cannot test it, miss the notify and sleep its
    // full time. The lock is dropped before the joins, since a waking Pause needs it.
    m_bStop = true;
  }
  m_stopped.notify_all();
  {
    // Taking and dropping the lock makes sure CheckThread is not between testing its wait
    // condition and going to sleep; otherwise the notify could be lost and the join would wait up
    // to 500 ms.
    std::lock_guard<std::mutex> queue(m_queueLock);
  }
  m_queueReady.notify_all();
  m_tickLoop.Stop();
  // A worker must not call Release, directly or through a service callback, because a thread
  // cannot join itself.
  if (m_checkThread.joinable()) m_checkThread.join();
  if (m_radarThread.joinable()) m_radarThread.join();
}

bool WarnRadarClass::HasWorkers() const {
  return m_checkThread.joinable() || m_radarThread.joinable() || m_tickLoop.HasThread();
}

bool WarnRadarClass::Pause(std::int64_t ms) {
  std::unique_lock<std::mutex> run(m_runLock);
  // Returns true after the full wait and false as soon as a stop is requested.
  return !m_stopped.wait_for(run, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
}

bool WarnRadarClass::AddWarnCode(const std::string& code, const WarnCodeSetting& setting) {
  std::lock_guard<std::mutex> lock(m_alertLock);
  if (!AddWarnCodeLocked(code, setting)) return false;
  PublishLocked();
  return true;
}

std::size_t WarnRadarClass::AddWarnCodes(const WarnCodeMap& alerts) {
  std::lock_guard<std::mutex> lock(m_alertLock);
  std::size_t refused = 0;
  for (const auto& [code, setting] : alerts) {
    if (!AddWarnCodeLocked(code, setting)) ++refused;
  }
  // One publish covers the whole batch, so readers never see it half loaded.
  PublishLocked();
  return refused;
}

bool WarnRadarClass::AddWarnCodeLocked(const std::string& code, const WarnCodeSetting& setting) {
  // A refused alert returns before the subscription, so it leaves none behind. The caller holds
  // m_alertLock, which is not recursive: subscribe and unsubscribe must not call back into methods
  // that take it.
  if (!WarnCodes_Put(m_mapLive, code, setting)) return false;
  // The engine holds one subscription a contract, whatever the number of
  // times its alert is stored (a modify, a confirmed replace, a second
  // load): the one DelWarnCode undoes.
  if (m_mapSubscribed.emplace(code, code).second) m_services.subscribe(code);
  return true;
}

void WarnRadarClass::PublishLocked() {
  m_mapPublished = m_mapLive;
  ++m_nPublishes;
}

std::size_t WarnRadarClass::Publishes() {
  std::lock_guard<std::mutex> lock(m_alertLock);
  return m_nPublishes;
}

void WarnRadarClass::DelWarnCode(const std::string& code) {
  std::lock_guard<std::mutex> lock(m_alertLock);
  DelWarnCodeLocked(code);
  PublishLocked();
}

void WarnRadarClass::DelWarnCodeLocked(const std::string& code) {
  if (m_mapSubscribed.erase(code)) m_services.unsubscribe(code);
  // Warn_CheckQueued passes the key of the very entry erased here, so code must not be used after
  // this line.
  m_mapLive.erase(code);
}

void WarnRadarClass::CopyWarnCodes(WarnCodeMap& out) {
  std::lock_guard<std::mutex> lock(m_alertLock);
  out = m_mapPublished;
}

void WarnRadarClass::Radar_SetSetting(const RadarSetting& setting) {
  {
    std::lock_guard<std::mutex> lock(m_radarLock);
    m_radar = setting;
  }
  // The setting is stored before the flag is raised, so a poll that this call enables already
  // finds it. Storing a setting also undoes an earlier SetRadarEnabled(false).
  m_bRadarEnabled = true;
}

void WarnRadarClass::Radar_GetSetting(RadarSetting& out) {
  std::lock_guard<std::mutex> lock(m_radarLock);
  out = m_radar;
}

bool WarnRadarClass::IsRadarEnabled() { return m_bRadarEnabled; }
void WarnRadarClass::SetRadarEnabled(bool on) { m_bRadarEnabled = on; }

void WarnRadarClass::Warn_PushQuote(const QuoteRecord& quote) {
  std::lock_guard<std::mutex> lock(m_alertLock);
  if (!m_mapLive.count(quote.instrumentCode)) return;
  {
    std::lock_guard<std::mutex> queue(m_queueLock);
    m_queue.push_back(quote);
  }
  m_queueReady.notify_one();
}

std::size_t WarnRadarClass::QueuedQuotes() {
  std::lock_guard<std::mutex> queue(m_queueLock);
  return m_queue.size();
}

void WarnRadarClass::Warn_PollCacheTicks() {
  const std::int64_t now = m_services.clockMs();
  // A negative value means no pass has run yet; the first call only starts the interval.
  if (m_lastPassMs < 0) {
    m_lastPassMs = now;
    return;
  }
  if (now - m_lastPassMs <= m_services.tickPassMs) return;
  std::vector<std::string> codes;
  {
    std::lock_guard<std::mutex> lock(m_alertLock);
    codes.reserve(m_mapLive.size());
    // The codes are copied because Warn_PushQuote takes m_alertLock itself and would deadlock if
    // it were still held during the loop below.
    for (const auto& entry : m_mapLive) codes.push_back(entry.first);
  }
  for (const std::string& code : codes) {
    const QuoteRecord quote = m_services.cacheTick(code);
    if (quote.instrumentCode[0] == '\0') continue;
    const double time = quote.tradeTime;  // out of the packed record
    // A quote is queued when its contract is seen for the first time or its trade time has moved.
    // try_emplace takes a reference, which cannot bind to a packed field, hence the copy in time.
    auto [last, fresh] = m_lastQueuedTime.try_emplace(code, time);
    if (!fresh) {
      if (std::fabs(time - last->second) < 1e-8) continue;
      last->second = time;
    }
    Warn_PushQuote(quote);
  }
  // The clock is read again so that the interval runs from the end of a slow pass, not from its
  // start.
  m_lastPassMs = m_services.clockMs();
}

std::size_t WarnRadarClass::Warn_CheckQueued() {
  std::deque<QuoteRecord> batch;
  {
    std::lock_guard<std::mutex> queue(m_queueLock);
    // Swapping keeps the lock short, so producers do not wait while quotes are tested.
    batch.swap(m_queue);
  }
  if (batch.empty()) return 0;
  std::vector<FiredAlert> fired;
  {
    std::lock_guard<std::mutex> lock(m_alertLock);
    for (const QuoteRecord& quote : batch) {
      // The alert may have been deleted since the quote was queued, or spent by an earlier quote
      // of this batch.
      auto it = m_mapLive.find(quote.instrumentCode);
      if (it == m_mapLive.end()) continue;
      m_conditions.Test(quote, it->second, fired);
      if (AlertConditions::IsSpent(it->second)) DelWarnCodeLocked(it->first);
    }
    PublishLocked();
  }
  // Alerts go out after m_alertLock is released, so addAlert may call back into this class. The
  // sound plays once a batch, however many alerts fired.
  for (const FiredAlert& alert : fired) m_services.addAlert(alert);
  if (!fired.empty() && m_services.playSound) m_services.playSound();
  return batch.size();
}

void WarnRadarClass::CheckThread() {
  while (!m_bStop) {
    if (Warn_CheckQueued() > 0) continue;
    std::unique_lock<std::mutex> queue(m_queueLock);
    m_queueReady.wait_for(queue, std::chrono::milliseconds(500), [this] { return m_bStop || !m_queue.empty(); });
  }
}

bool WarnRadarClass::Radar_CanPoll() {
  bool valid;
  {
    std::lock_guard<std::mutex> lock(m_radarLock);
    valid = m_radar.HasValidSizes();
  }
  return valid && m_services.inTradingHours();
}

bool WarnRadarClass::Radar_PollOnce() {
  if (!m_bRadarEnabled || !Radar_CanPoll()) return false;
  const std::string address =
      m_services.radarBase() + "/market/get_leida_info?startTime=" + std::to_string(m_services.nowSeconds() - 3);
  std::string reply;
  // Whatever a failed request left in reply is discarded rather than parsed.
  if (!m_services.httpGet(address, reply)) reply.clear();
  const std::vector<RadarEventRecord> events = Radar_ParseReply(reply);
  RadarSetting setting;
  // The setting is copied after the request, so a change made while it ran already counts. It may
  // differ from the one Radar_CanPoll checked, hence the second size check below.
  Radar_GetSetting(setting);
  std::unordered_set<std::string> watch;
  if (setting.HasValidSizes() && setting.vecMonitorRange[1] && !setting.vecMonitorRange[0] && m_services.watchList)
    for (std::string& code : m_services.watchList()) watch.insert(std::move(code));
  std::vector<FiredAlert> fired;
  bool sound = false;
  m_radarMatcher.Match(events, setting, watch, m_services.nameOf, fired, sound);
  for (const FiredAlert& alert : fired) m_services.addAlert(alert);
  // sound can only be true if Match accepted the vector sizes, so it has to be tested before
  // vecOtherSet is indexed.
  if (sound && setting.vecOtherSet[1] && m_services.playSound) m_services.playSound();
  return true;
}

void WarnRadarClass::RadarThread() {
  do {
    // The first poll comes at once, the next ones after each pause.
    Radar_PollOnce();
  } while (Pause(m_services.radarPeriodMs));
}
