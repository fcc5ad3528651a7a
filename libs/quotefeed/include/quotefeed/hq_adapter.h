// The quote adapter behind the Hq_* exports.
//
// A quote travels: broker -> mqttServer::on_message (network thread OnRespon)
// -> arrival queue of the quote source -> transfer step of the data thread
// (CopyQuote, at most 30 per cycle) -> delivery queue -> the host's data
// callback (at most 30 per cycle). Status codes travel through the status
// queue to the host's status callback on the status thread.
//
// The arrival queue is bounded, so a flood of quotes (faster than the host
// takes them) neither grows the host without end nor makes quotes ever
// staler: past a backlog of kCoalesceAbove records, a quote of a contract
// that already has one waiting replaces the latest waiting one (the contract
// keeps its place and order; counted as coalesced), and at kMaxQueued records
// the oldest is dropped to make room (counted as dropped). Below the first
// mark every quote is delivered.
//
// The library keeps one process-wide HqAdapter (see hq_exports.cpp); tests
// make their own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "quotefeed/hq_api.h"
#include "quotefeed/mqtt_server.h"

namespace quotefeed {

// Local date and time handed to CheckTime.
struct LocalTime {
  int year = 0, month = 0, weekday = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// A source of quotes: owns the MQTT client and the arrival queue it fills.
class QXBase {
 public:
  static constexpr size_t kBatch = 30;  // records moved or delivered per cycle
  static constexpr size_t kCoalesceAbove = 4096;  // about 150 ms of delivery
  static constexpr size_t kMaxQueued = 16384;     // 7.5 MiB of records

  QXBase();
  virtual ~QXBase();
  QXBase(const QXBase&) = delete;
  QXBase& operator=(const QXBase&) = delete;

  // Turn a record taken from the arrival queue into the record delivered.
  virtual bool CopyQuote(const QuoteRecord& source, QuoteRecord& target) = 0;
  // True outside quote time: the data thread then queues status 3.
  virtual bool CheckTime(const LocalTime& now) = 0;

  // Connect to `ip`:`port` and run the network loop. False when the first
  // attempt failed: the network thread then tries again every half second
  // until it connects (and calls `onLateConnect` once) or Delete is called.
  // False without any retry when the address is no address.
  bool Connect(const std::string& ip, const std::string& port, std::function<void()> onLateConnect = {});
  // Stop the network loop and disconnect; later messages are dropped.
  void Delete();
  bool Connected() const { return m_bLoopRun.load(); }

  // Called by the client's on_message (network thread).
  void Arrive(const QuoteRecord& record);
  // Move up to kBatch records from the arrival queue into `out`.
  size_t TakeArrived(std::vector<QuoteRecord>& out);
  // Wait until a record arrives, `wake` is called, or `limit` passes.
  void WaitForArrival(std::chrono::milliseconds limit);
  void Wake();
  size_t ArrivalQueueLength() const;
  // Quotes replaced by a later quote of their contract, and quotes dropped
  // from a full queue, since the source was made.
  uint64_t CoalescedQuotes() const { return m_nCoalesced.load(); }
  uint64_t DroppedQuotes() const { return m_nDropped.load(); }
  // The marks of the arrival queue (tests use small ones); coalesceAbove <= maxQueued.
  void SetQueueLimits(size_t coalesceAbove, size_t maxQueued);

  mqttServer& Client() { return *m_client; }

  // Server settings of the connection.
  std::string IP;
  std::string Port;

 private:
  void OnRespon(bool connected, std::function<void()> onLateConnect);
  void PopFrontLocked();

  std::unique_ptr<mqttServer> m_client;
  mutable std::mutex m_arrivalLock;
  std::condition_variable m_arrivalCv;
  std::deque<QuoteRecord> m_arrival;
  // Contract code -> sequence number of its latest waiting record; the front
  // of m_arrival has sequence number m_frontSeq.
  std::unordered_map<std::string, uint64_t> m_latestOf;
  uint64_t m_frontSeq = 0;
  size_t m_coalesceAbove = kCoalesceAbove;
  size_t m_maxQueued = kMaxQueued;
  std::atomic<uint64_t> m_nCoalesced{0};
  std::atomic<uint64_t> m_nDropped{0};
  bool m_bWake = false;
  std::atomic<bool> m_bLoopRun{false};
  std::thread m_respon;
};

// The MQTT quote source: passes records through unchanged, always in time.
class QXData : public QXBase {
 public:
  bool CopyQuote(const QuoteRecord& source, QuoteRecord& target) override;
  bool CheckTime(const LocalTime& now) override;
};

class HqAdapter {
 public:
  static constexpr size_t kMaxServerAddress = 254;

  explicit HqAdapter(std::unique_ptr<QXBase> source = nullptr);
  ~HqAdapter();
  HqAdapter(const HqAdapter&) = delete;
  HqAdapter& operator=(const HqAdapter&) = delete;

  // Reads "<program folder>/config/config.ini": without that file no thread
  // starts. With [HQ Module] QRX not 0 it connects to [MqttServer] IP and
  // Port (an empty IP: the address and port given here; an address longer
  // than kMaxServerAddress is none). True once connected (within about 100
  // ms); false otherwise (the source keeps trying a broker that is down,
  // and raises status 12 when it answers). A second Init before Delete is
  // refused.
  bool Init(HqDataFun dataFun, HqMsgFun msgFun, const char* serverAddress, int port);
  void Delete();
  void SetDataFun(HqDataFun dataFun) { m_dataFun.store(dataFun); }
  void SetMsgFun(HqMsgFun msgFun) { m_msgFun.store(msgFun); }
  bool SubCode(const char* code);
  bool UnSubCode(const char* code);

  QXBase& Source() { return *m_source; }
  bool ThreadsRunning() const { return m_dataThread.joinable() || m_msgThread.joinable(); }
  // Largest number of records handed to the data callback in one cycle.
  size_t LargestDelivery() const { return m_largestDelivery.load(); }
  // Queue a status code for the status callback.
  void PushStatus(int code);

 private:
  void DataThreadProc();
  void MsgThreadProc();
  void TransferStep();
  void HandleStatus(int code);

  std::unique_ptr<QXBase> m_source;
  std::string m_strServer;
  int m_nPort = 0;
  std::atomic<HqDataFun> m_dataFun{nullptr};
  std::atomic<HqMsgFun> m_msgFun{nullptr};
  std::atomic<bool> m_bDataRun{false};
  std::atomic<bool> m_bMsgRun{false};
  std::thread m_dataThread;
  std::thread m_msgThread;
  std::mutex m_deliveryLock;
  std::deque<QuoteRecord> m_delivery;
  std::mutex m_statusLock;
  std::condition_variable m_statusCv;
  std::deque<int> m_status;
  bool m_bMqtt = false;
  std::atomic<bool> m_bConnected{false};
  bool m_bStarted = false;
  std::atomic<size_t> m_largestDelivery{0};
};

// Append one entry to the host's log "system/error/formula.txt" (the
// terminal's default log, in the host program's folder).
void WriteLog(const std::string& entry);

}  // namespace quotefeed
