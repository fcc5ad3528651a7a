// Start, threads and stop of the quote adapter (see hq_adapter.h).
//
// Thread priorities of the original design (data thread above normal, status
// thread lowest) need privileges on Linux and are not set.
#include "quotefeed/hq_adapter.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/log.h"
#include "platform/ini.h"
#include "hq_internal.h"

namespace quotefeed {
namespace {

const char* StatusText(int code) {
  switch (code) {
    case 12: return "QX登录成功\n";
    case 1: return "CTP登录成功\n";
    case 2: return "CTP登录失败\n";
    case 4: return "CTP退出\n";
    case 5: return "CTP合约文件错误\n";
    case 15: return "SP登录成功\n";
    default: return nullptr;
  }
}

LocalTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.weekday = tm.tm_wday;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return lt;
}

std::string ConfigPath() { return File_GetModuleDir() + "/config/config.ini"; }

}  // namespace

HqAdapter::HqAdapter(std::unique_ptr<QXBase> source)
    : m_source(source ? std::move(source) : std::make_unique<QXData>()) {}

HqAdapter::~HqAdapter() { Delete(); }

bool HqAdapter::Init(HqDataFun dataFun, HqMsgFun msgFun, const char* serverAddress, int port) {
  if (m_bStarted) {
    LogF("<%s>:already started; call Hq_Delete first", "Hq_Init");
    return false;
  }
  m_strServer.clear();
  m_nPort = 0;
  if (serverAddress) {
    if (std::strlen(serverAddress) > kMaxServerAddress) {
      // A cut address would name another host: take none.
      LogF("<%s>:server address longer than %zu characters ignored", "Hq_Init",
           kMaxServerAddress);
    } else {
      m_strServer = serverAddress;
    }
    m_nPort = port;
  }
  LogF("<%s>:%s:%d", "Hq_Init", m_strServer.c_str(), m_nPort);

  plat::IniFile ini;
  const bool haveConfig = ini.Load(ConfigPath());
  m_bMqtt = haveConfig && ini.GetInt("HQ Module", "QRX", 0) != 0;
  if (haveConfig) {
    LogF("<%s>:1", "Hq_Init");
    m_dataFun = dataFun;
    m_msgFun = msgFun;
    m_bDataRun = true;
    m_bMsgRun = true;
    m_bStarted = true;
    m_dataThread = std::thread([this] { DataThreadProc(); });
    m_msgThread = std::thread([this] { MsgThreadProc(); });
  }
  LogF("<%s>:2", "Hq_Init");

  if (m_bMqtt) {
    std::string ip = ini.GetString("MqttServer", "IP");
    std::string portText = ini.GetString("MqttServer", "Port");
    if (ip.empty()) {
      ip = m_strServer;
      portText = std::to_string(m_nPort);
    }
    // A broker that is down now is tried again by the source until it
    // answers; its first connection raises 12 like this one, which sets
    // connected on the status thread.
    const bool ok = m_source->Connect(ip, portText, [this] { PushStatus(12); });
    if (ok) {
      PushStatus(12);
      m_bConnected = true;
    }
  }

  for (int i = 0; i < 10; ++i) {
    if (m_bMqtt && m_bConnected) {
      LogF("<%s>:666", "Hq_Init");
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  LogF("<%s>:nono", "Hq_Init");
  return false;
}

void HqAdapter::Delete() {
  if (!m_bStarted && !m_source->Connected()) return;
  if (m_bMqtt) m_source->Delete();
  m_bDataRun = false;
  m_bMsgRun = false;
  m_source->Wake();
  m_statusCv.notify_all();
  if (m_dataThread.joinable()) m_dataThread.join();
  Trace("Hq_Delete1");
  if (m_msgThread.joinable()) m_msgThread.join();
  Trace("Hq_Delete2");
  {
    std::lock_guard guard(m_deliveryLock);
    m_delivery.clear();
  }
  {
    std::lock_guard guard(m_statusLock);
    m_status.clear();
  }
  Trace("Hq_Delete3");
  m_dataFun = nullptr;
  m_msgFun = nullptr;
  m_bConnected = false;
  m_bMqtt = false;
  m_bStarted = false;
  Trace("Hq_Delete4");
}

// Before the first connection (the source still trying) the answer is false,
// but the subscription table follows the call, so the codes asked for are
// subscribed when the broker answers.
bool HqAdapter::SubCode(const char* code) {
  if (!code || !*code || !m_bMqtt || !m_source->Connected()) return false;
  const int rc = m_source->Client().SubCode(code);
  return m_bConnected && rc == MOSQ_ERR_SUCCESS;
}

bool HqAdapter::UnSubCode(const char* code) {
  if (!code || !*code || !m_bMqtt || !m_source->Connected()) return false;
  const int rc = m_source->Client().UnSubCode(code);
  return m_bConnected && rc == MOSQ_ERR_SUCCESS;
}

void HqAdapter::PushStatus(int code) {
  {
    std::lock_guard guard(m_statusLock);
    m_status.push_back(code);
  }
  m_statusCv.notify_one();
}

void HqAdapter::TransferStep() {
  if (m_source->CheckTime(Now())) {
    {
      std::lock_guard guard(m_statusLock);
      if (!m_status.empty() && m_status.front() == 3) return;
      m_status.push_back(3);
    }
    m_statusCv.notify_one();
    return;
  }
  thread_local std::vector<QuoteRecord> batch;
  if (m_source->TakeArrived(batch) == 0) return;
  for (const QuoteRecord& arrived : batch) {
    QuoteRecord local;
    m_source->CopyQuote(arrived, local);
    std::lock_guard guard(m_deliveryLock);
    m_delivery.push_back(local);
  }
}

void HqAdapter::DataThreadProc() {
  std::vector<QuoteRecord> batch;
  batch.reserve(QXBase::kBatch);
  while (m_bDataRun.load()) {
    if (m_bMqtt && m_bConnected) TransferStep();
    batch.clear();
    if (m_dataFun.load()) {
      std::lock_guard guard(m_deliveryLock);
      const size_t n = std::min(m_delivery.size(), QXBase::kBatch);
      batch.assign(m_delivery.begin(), m_delivery.begin() + static_cast<std::ptrdiff_t>(n));
      m_delivery.erase(m_delivery.begin(), m_delivery.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (!batch.empty()) {
      if (batch.size() > m_largestDelivery.load()) m_largestDelivery = batch.size();
      for (const QuoteRecord& record : batch) {
        if (!m_bDataRun.load()) break;  // stopped: the rest is dropped
        const HqDataFun fn = m_dataFun.load();
        if (!fn) break;
        const QuoteRecord copy = record;
        fn(&copy);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      // Idle: wait up to 10 ms, but take a quote as soon as it arrives.
      m_source->WaitForArrival(std::chrono::milliseconds(10));
    }
  }
  Trace("行情线程 DataThreadProc退出");
}

void HqAdapter::HandleStatus(int code) {
  // The status goes to the log, never to standard output (the program's own).
  if (const char* text = StatusText(code)) LogF("<%s>:%d %.*s", "HqAdapter::HandleStatus", code,
                                               static_cast<int>(std::strlen(text)) - 1, text);
  if (code == 12) m_bConnected = true;
  if (const HqMsgFun fn = m_msgFun.load()) {
    const int32_t value = code;
    fn(&value);
  }
}

void HqAdapter::MsgThreadProc() {
  while (m_bMsgRun.load()) {
    int code = 0;
    {
      std::unique_lock guard(m_statusLock);
      if (m_status.empty())
        m_statusCv.wait_for(guard, std::chrono::milliseconds(100),
                            [this] { return !m_status.empty() || !m_bMsgRun.load(); });
      if (!m_status.empty()) {
        code = m_status.front();
        m_status.pop_front();
      }
    }
    if (code != 0 && m_bMsgRun.load()) HandleStatus(code);
  }
  Trace("行情线程 MsgThreadProc退出");
}

}  // namespace quotefeed
