#include "brokerlink/engine/ctp_hq.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "foundation/dirremove.h"

namespace brokerlink {
namespace {

using namespace std::chrono_literals;

// A missing price marker: CTP sends the largest double for a price it has not got yet.
constexpr double kNoOpenPrice = 300000.0;
// Update times more than this far after the clock's time of day belong to the day before.
constexpr int kLateRecordSeconds = 12 * 3600;
// How long the receiving thread lets records gather during a burst it keeps up with.
constexpr auto kGather = 20us;

double Num(double v) { return std::isnan(v) ? 0.0 : v; }

// Two decimal digits at `at` of an "hh:mm:ss" text, or -1.
int TwoDigits(const char* text, std::size_t size, std::size_t at) {
  if (at + 1 >= size) return -1;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

template <std::size_t N, std::size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  const std::size_t n = strnlen(from, M);
  std::memcpy(to, from, std::min(n, N - 1));
}

// Clients made in this process, for unique flow-folder names.
std::atomic<unsigned> g_clientSerial{0};

}  // namespace

CtpHq::CtpHq(std::string workFolder) : CtpHq(std::move(workFolder), Options{}) {}

CtpHq::CtpHq(std::string workFolder, Options options)
    : m_workFolder(std::move(workFolder)),
      m_options(std::move(options)),
      m_queue(m_options.queueCap) {  // the queue holds at least one record, whatever the cap
  if (!m_options.clock) m_options.clock = [] { return std::time(nullptr); };
}

CtpHq::~CtpHq() { Release(); }

std::string CtpHq::CreateFlowDir() {
  // Seconds, process and a serial: two clients made in one second (in one
  // process or two) never share a folder, so one's Release leaves the other's.
  char name[96];
  std::snprintf(name, sizeof name, "%lld_%d_%u", static_cast<long long>(std::time(nullptr)),
                static_cast<int>(::getpid()), g_clientSerial.fetch_add(1));
  m_flowDir = m_workFolder + "temp/" + name + "/";
  ::mkdir(m_flowDir.c_str(), 0700);  // a failure does not stop the connect
  return m_flowDir;
}

bool CtpHq::Connect(const std::string& front, TickCallBack callback, int timeout) {
  if (front.empty() || front.size() > kMaxTextLength || m_api) return false;
  CreateFlowDir();
  m_api = CThostFtdcMdApi::CreateFtdcMdApi(m_flowDir.c_str(), false, false);
  if (!m_api) return false;
  m_timeout = std::max(timeout, 3);
  m_callback = std::move(callback);
  m_logined = false;
  {
    std::lock_guard guard(m_queueLock);
    m_stopping = false;
  }
  m_api->RegisterSpi(this);
  char address[kMaxTextLength + 1] = {};
  std::memcpy(address, front.data(), front.size());
  m_api->RegisterFront(address);
  m_api->Init();
  m_thread.CreateLoopThread([this](void*) { return ReceiveLoop(); }, kThreadName, 1, this);
  return true;
}

bool CtpHq::SendCode(bool subscribe, const std::string& code) {
  if (!m_api) return false;
  char text[kMaxTextLength + 1] = {};
  std::memcpy(text, code.data(), code.size());
  char* codes[] = {text};
  return (subscribe ? m_api->SubscribeMarketData(codes, 1) : m_api->UnSubscribeMarketData(codes, 1)) == 0;
}

bool CtpHq::SubCode(const std::string& code) {
  if (code.empty() || code.size() > kMaxTextLength) return false;
  std::lock_guard guard(m_countLock);
  if (!SendCode(true, code)) return false;
  ++m_counts[code];
  return true;
}

bool CtpHq::UnSubCode(const std::string& code) {
  if (code.empty() || code.size() > kMaxTextLength) return false;
  std::lock_guard guard(m_countLock);
  const auto it = m_counts.find(code);
  // Nothing subscribed: nothing to tell the front, and no debt for later.
  if (it == m_counts.end() || it->second <= 0) return false;
  if (--it->second > 0) return false;
  SendCode(false, code);
  return true;
}

int CtpHq::Count(const std::string& code) const {
  std::lock_guard guard(m_countLock);
  const auto it = m_counts.find(code);
  return it == m_counts.end() ? 0 : it->second;
}

std::size_t CtpHq::QueueLength() const {
  std::lock_guard guard(m_queueLock);
  return m_queue.Size();
}

void CtpHq::Release() {
  {
    std::lock_guard guard(m_queueLock);
    m_stopping = true;
  }
  m_queueReady.notify_all();
  m_thread.Stop();
  if (m_api) {
    m_api->RegisterSpi(nullptr);
    m_api->Release();
    m_api = nullptr;
  }
  if (!m_flowDir.empty()) {
    File_RemoveDirTree(m_flowDir);
    m_flowDir.clear();
  }
  m_logined = false;
}

void CtpHq::OnFrontConnected() {
  if (!m_api) return;
  CThostFtdcReqUserLoginField login{};  // anonymous
  m_api->ReqUserLogin(&login, m_requestId.fetch_add(1));
}

void CtpHq::OnFrontDisconnected(int) {
  // The login of the next connection starts the watchdog's count again.
  m_logined = false;
  // Reported by the receiving thread: the callback runs on that thread only.
  {
    std::lock_guard guard(m_queueLock);
    m_disconnectPending = true;
  }
  m_queueReady.notify_one();
}

void CtpHq::OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) {
  if (info && info->ErrorID != 0) return;
  // A new connection knows none of the codes: every counted one is asked
  // for again, before ticks are taken.
  {
    std::lock_guard guard(m_countLock);
    for (const auto& [code, count] : m_counts)
      if (count > 0) SendCode(true, code);
  }
  {
    std::lock_guard guard(m_queueLock);
    m_logined = true;
  }
  m_queueReady.notify_one();
}

void CtpHq::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* record) {
  if (!record) return;
  bool flood = false;
  bool wake = false;
  std::size_t length = 0;
  {
    std::lock_guard guard(m_queueLock);
    if (!m_queue.Push(*record)) {  // at the cap the oldest went: the newest prices matter
      m_dropped.fetch_add(1, std::memory_order_relaxed);
      flood = !m_floodReported;
      m_floodReported = true;
    }
    length = m_queue.Size();
    // One wake-up a sleep: a receiving thread awake takes the record in its next pass.
    std::swap(wake, m_receiverWaiting);
  }
  if (length > m_queueHigh.load(std::memory_order_relaxed)) m_queueHigh.store(length, std::memory_order_relaxed);
  if (wake) m_queueReady.notify_one();
  if (flood)
    std::fprintf(stderr, "brokerlink: the market-data queue is full (%zu records); the oldest are dropped\n",
                 m_queue.Cap());
}

void CtpHq::Report(const char* text) {
  if (!m_callback) return;
  std::string copy = text;
  m_callback(nullptr, &copy);
}

std::size_t CtpHq::PopPass() {
  if (m_inBurst && m_lastPass < kPassRecords) {
    // A burst this thread keeps up with: let records gather for a moment
    // rather than take them one by one (each pass takes the lock the CTP
    // thread takes for every record), and leave the CPU to that thread.
    std::this_thread::sleep_for(kGather);
  }
  std::unique_lock lock(m_queueLock);
  m_queue.GiveBack(std::move(m_pass));
  if (m_queue.Empty()) {
    m_receiverWaiting = true;
    m_queueReady.wait_for(lock, 2ms, [this] { return !m_queue.Empty() || m_stopping || m_disconnectPending; });
    m_receiverWaiting = false;
    if (m_queue.Empty()) {
      m_inBurst = false;
      return 0;
    }
  }
  m_inBurst = true;
  m_pass = m_queue.Take();
  m_lastPass = m_pass->Size();
  if (m_queue.Size() < m_queue.Cap() / 2) m_floodReported = false;
  return m_lastPass;
}

bool CtpHq::ReceiveLoop() {
  bool disconnected = false;
  {
    std::lock_guard guard(m_queueLock);
    std::swap(disconnected, m_disconnectPending);
  }
  if (disconnected) Report(kDisconnectedText);
  if (!m_logined) {
    // The watchdog: one second at a time, woken early by the login.
    {
      std::unique_lock lock(m_queueLock);
      if (m_queueReady.wait_for(lock, 1000ms, [this] { return m_logined.load() || m_stopping || m_disconnectPending; }))
        return true;
    }
    if (++m_waitedSeconds >= m_timeout && !m_waitReported) {
      m_waitReported = true;
      Report(kConnectFailedText);
    }
    return true;
  }
  m_waitedSeconds = 0;
  m_waitReported = false;
  const std::size_t n = PopPass();
  if (n == 0) return true;
  // Converted outside the lock, each tick in place and handed on before the next.
  const std::time_t now = m_options.clock();
  for (std::size_t i = 0; i < n; ++i) {
    BrokerlinkApi::TickData tick;
    if (ToTickData((*m_pass)[i], now, tick, &m_timeCache) && m_callback) m_callback(&tick, nullptr);
  }
  return true;
}

bool CtpHq::ToTickData(const CThostFtdcDepthMarketDataField& r, std::time_t now, BrokerlinkApi::TickData& t,
                       TimeCache* cache) {
  t = BrokerlinkApi::TickData{};
  if (!(r.OpenPrice <= kNoOpenPrice)) {
    // The largest double (no price yet) goes; a NaN open price is no price either way.
    if (!std::isnan(r.OpenPrice)) return false;
  }
  CopyText(t.instrumentId, r.InstrumentID);
  CopyText(t.exchangeId, r.ExchangeID);

  TimeCache own;
  TimeCache& c = cache ? *cache : own;
  if (c.now != now) {
    localtime_r(&now, &c.local);
    c.now = now;
  }
  std::tm local = c.local;
  const std::size_t size = sizeof r.UpdateTime;
  const int h = TwoDigits(r.UpdateTime, size, 0), m = TwoDigits(r.UpdateTime, size, 3),
            s = TwoDigits(r.UpdateTime, size, 6);
  const int updateSeconds = h < 0 || m < 0 || s < 0 ? 0 : h * 3600 + m * 60 + s;
  const int clockSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // A record of late yesterday converted just after midnight keeps its own day.
  const bool yesterday = updateSeconds - clockSeconds > kLateRecordSeconds;
  const int yday = local.tm_yday - (yesterday ? 1 : 0);
  if (c.updateSeconds != updateSeconds || c.year != local.tm_year || c.yday != yday) {
    c.year = local.tm_year;
    c.yday = yday;
    c.updateSeconds = updateSeconds;
    if (yesterday) local.tm_mday -= 1;
    local.tm_hour = updateSeconds / 3600;
    local.tm_min = updateSeconds / 60 % 60;
    local.tm_sec = updateSeconds % 60;
    local.tm_isdst = -1;
    c.tickSecond = std::mktime(&local);
  }
  t.tickTime = static_cast<double>(c.tickSecond) + r.UpdateMillisec / 1000.0;

  t.openPrice = Num(r.OpenPrice);
  t.lastPrice = Num(r.LastPrice);
  t.highestPrice = Num(r.HighestPrice);
  t.lowestPrice = Num(r.LowestPrice);
  t.volume = r.Volume;
  t.openInterest = Num(r.OpenInterest);
  t.bidPrice[0] = Num(r.BidPrice1);
  t.bidVolume[0] = r.BidVolume1;
  t.askPrice[0] = Num(r.AskPrice1);
  t.askVolume[0] = r.AskVolume1;
  t.preClosePrice = Num(r.PreClosePrice);
  t.todayOpenPrice = Num(r.OpenPrice);
  t.preSettlementPrice = Num(r.PreSettlementPrice);
  t.settlementPrice = Num(r.SettlementPrice);
  t.lowerLimitPrice = Num(r.LowerLimitPrice);
  t.todayHighestPrice = Num(r.HighestPrice);
  const double preOi = Num(r.PreOpenInterest);
  t.preOpenInterest = preOi >= 2147483647.0 ? 2147483647 : preOi <= -2147483648.0 ? -2147483647 - 1
                                                                                  : static_cast<int>(preOi);
  t.turnover = Num(r.Turnover);
  t.averagePrice = Num(r.AveragePrice);
  return true;
}

}  // namespace brokerlink
