// The quote source: its MQTT connection, network loop and arrival queue.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "quotefeed/hq_adapter.h"
#include "hq_internal.h"

namespace quotefeed {
namespace {

void InitMosquittoOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosqpp::lib_init(); });
}

// "CLIENTID_<milliseconds since boot>"; two sources of one process never
// get the same id (the broker would throw the older one out).
std::string MakeClientId() {
  static std::mutex lock;
  static long long last = LLONG_MIN;
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  std::lock_guard guard(lock);
  last = now > last ? now : last + 1;
  char id[32];
  std::snprintf(id, sizeof id, "CLIENTID_%d", static_cast<int>(static_cast<int32_t>(last)));
  return id;
}

}  // namespace

QXBase::QXBase() {
  InitMosquittoOnce();
  m_client = std::make_unique<mqttServer>();
}

QXBase::~QXBase() { Delete(); }

bool QXBase::Connect(const std::string& ip, const std::string& port, std::function<void()> onLateConnect) {
  IP = ip;
  Port = port;
  char* end = nullptr;
  const long portNumber = std::strtol(port.c_str(), &end, 10);
  const std::string id = MakeClientId();
  m_client->reinitialise(id.c_str(), true);
  m_client->threaded_set(true);
  m_client->m_strHost = ip;
  m_client->m_nPort = static_cast<int>(portNumber);
  if (ip.empty() || portNumber <= 0 || portNumber > 65535) {
    LogF("<%s>:no quote broker address (%s:%s)", "QXBase::Connect", ip.c_str(), port.c_str());
    return false;
  }
  const int rc = m_client->connect(ip.c_str(), static_cast<int>(portNumber), 60);
  const bool connected = rc == MOSQ_ERR_SUCCESS;
  if (!connected)
    LogF("<%s>:connect %s:%ld failed: %s; trying again every half second", "QXBase::Connect", ip.c_str(),
         portNumber, mosqpp::strerror(rc));
  {
    std::lock_guard guard(m_arrivalLock);
    m_client->SetOwner(this);
  }
  m_bLoopRun = true;
  m_respon = std::thread([this, connected, cb = std::move(onLateConnect)] { OnRespon(connected, cb); });
  return connected;
}

void QXBase::OnRespon(bool connected, std::function<void()> onLateConnect) {
  // A broker that was down at the start is tried again until it answers or
  // the source is stopped; the first connection is told to the adapter.
  const int portNumber = std::atoi(Port.c_str());
  while (!connected && m_bLoopRun.load()) {
    for (int i = 0; i < 10 && m_bLoopRun.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!m_bLoopRun.load()) break;
    connected = m_client->connect(IP.c_str(), portNumber, 60) == MOSQ_ERR_SUCCESS;
    if (connected) {
      LogF("<%s>:connected to %s:%d", "QXBase::Connect", IP.c_str(), portNumber);
      if (onLateConnect) onLateConnect();
    }
  }
  // Our own network loop in short steps (not loop_forever): a stop request is
  // seen within a step, so Delete never races the library's own reconnect
  // (a disconnect that lands between its state check and its reconnect
  // would otherwise keep it reconnecting for ever).
  while (m_bLoopRun.load()) {
    const int rc = m_client->loop(100, 1);
    if (rc == MOSQ_ERR_SUCCESS) continue;
    // The broker is gone: try again every half second until stopped; every
    // new connection subscribes the codes again (on_connect).
    for (int i = 0; i < 10 && m_bLoopRun.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (m_bLoopRun.load()) m_client->reconnect();
  }
  Trace("OnRespon 退出");
}

void QXBase::Delete() {
  Trace("QXBase::Delete ");
  if (!m_respon.joinable()) return;
  m_bLoopRun = false;
  {
    std::lock_guard guard(m_arrivalLock);
    m_client->SetOwner(nullptr);
  }
  m_respon.join();
  m_client->disconnect();
  m_client->loop(0, 1);  // send the goodbye while we still can
  {
    std::lock_guard guard(m_arrivalLock);
    m_arrival.clear();
    m_latestOf.clear();
    m_frontSeq = 0;
  }
  Trace("QXBase::Delete 2");
}

void QXBase::PopFrontLocked() {
  const auto it = m_latestOf.find(std::string(InstrumentCode(m_arrival.front())));
  if (it != m_latestOf.end() && it->second == m_frontSeq) m_latestOf.erase(it);
  m_arrival.pop_front();
  ++m_frontSeq;
}

void QXBase::Arrive(const QuoteRecord& record) {
  {
    std::lock_guard guard(m_arrivalLock);
    if (m_client->Owner() != this) return;  // stopped meanwhile
    std::string code(InstrumentCode(record));
    const auto latest = m_latestOf.find(code);
    if (latest != m_latestOf.end() && m_arrival.size() >= m_coalesceAbove) {
      // A backlog: the newer quote of the contract takes the waiting one's place.
      m_arrival[static_cast<size_t>(latest->second - m_frontSeq)] = record;
      ++m_nCoalesced;
      return;
    }
    if (m_arrival.size() >= m_maxQueued) {
      PopFrontLocked();
      ++m_nDropped;
    }
    m_arrival.push_back(record);
    m_latestOf[std::move(code)] = m_frontSeq + m_arrival.size() - 1;
  }
  m_arrivalCv.notify_one();
}

size_t QXBase::TakeArrived(std::vector<QuoteRecord>& out) {
  out.clear();
  std::lock_guard guard(m_arrivalLock);
  const size_t n = std::min(m_arrival.size(), kBatch);
  out.assign(m_arrival.begin(), m_arrival.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t i = 0; i < n; ++i) PopFrontLocked();
  return n;
}

void QXBase::SetQueueLimits(size_t coalesceAbove, size_t maxQueued) {
  std::lock_guard guard(m_arrivalLock);
  m_maxQueued = std::max<size_t>(maxQueued, 1);
  m_coalesceAbove = std::min(coalesceAbove, m_maxQueued);
}

void QXBase::WaitForArrival(std::chrono::milliseconds limit) {
  std::unique_lock guard(m_arrivalLock);
  m_arrivalCv.wait_for(guard, limit, [this] { return !m_arrival.empty() || m_bWake; });
  m_bWake = false;
}

void QXBase::Wake() {
  {
    std::lock_guard guard(m_arrivalLock);
    m_bWake = true;
  }
  m_arrivalCv.notify_all();
}

size_t QXBase::ArrivalQueueLength() const {
  std::lock_guard guard(m_arrivalLock);
  return m_arrival.size();
}

bool QXData::CopyQuote(const QuoteRecord& source, QuoteRecord& target) {
  target = source;
  return false;
}

bool QXData::CheckTime(const LocalTime& /*now*/) { return false; }

}  // namespace quotefeed
