// The library's market-data client: one connection to one CTP market-data
// front. It logs in anonymously, subscribes codes with counts, queues the
// depth records the CTP library delivers on its thread, and on a receiving
// thread of its own ("接受Ctp数据的线程") turns them into TickData for the
// caller's callback.
//
//   CtpHq hq(workFolder);                        // the flow folder goes below <work>temp/
//   hq.Connect("tcp://127.0.0.1:41206", onTick, 8);
//   hq.SubCode("rb2505");                        // counted; the front is asked every time
//   hq.UnSubCode("rb2505");                      // the front is told when the count reaches 0
//   hq.Release();                                // thread joined, API released, flow folder gone
//
// Threads: the CTP library's thread runs the Spi slots (a record copied into
// the queue's newest batch under the queue lock, nothing allocated); the
// receiving thread pops a pass of at most kPassRecords, the oldest batch
// whole, under that lock, converts outside it and runs the callback, one tick
// at a time, each built in place. During a burst it keeps up with, it lets
// records gather for a moment between passes rather than take them one by
// one; on an empty queue it sleeps, and the CTP thread wakes it only then.
// The caller's thread calls Connect, SubCode, UnSubCode and Release. The
// counts have a lock of their own.
//
// After a broken connection the CTP library reconnects and logs in again;
// every code whose count is above 0 is then subscribed again. While the
// client is not logged in, the receiving thread counts seconds; once they
// reach the time-out the callback gets kConnectFailedText (once per outage)
// and the client keeps trying.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/record_batches.h"
#include "ctpapi/md_api.h"
#include "foundation/loopthread.h"

namespace brokerlink {

class CtpHq : public CThostFtdcMdSpi {
 public:
  // (tick, null) per tick, valid during the call; (null, text) a status report.
  using TickCallBack = std::function<void(BrokerlinkApi::TickData*, std::string*)>;

  static constexpr const char* kDisconnectedText = "网络已断开";
  static constexpr const char* kConnectFailedText =
      "无法连接到数据服务器,可能原因是1.确认IP和端口是否正确. 2数据服务器是否正常 3.本地网络是否正常";
  static constexpr const char* kThreadName = "接受Ctp数据的线程";
  // Records one pass pops under the queue lock.
  static constexpr std::size_t kPassRecords = 30;
  // Longest front address and code the client takes.
  static constexpr std::size_t kMaxTextLength = 254;
  static constexpr std::size_t kDefaultQueueCap = 200000;

  struct Options {
    // Records the queue holds; beyond it the oldest go (counted, reported once per flood).
    std::size_t queueCap = kDefaultQueueCap;
    // The clock the tick times take their date from.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  };

  // `workFolder`: the library's work folder (ending in '/'), whose "temp"
  // folder receives the flow folder.
  explicit CtpHq(std::string workFolder);
  CtpHq(std::string workFolder, Options options);
  ~CtpHq() override;
  CtpHq(const CtpHq&) = delete;
  CtpHq& operator=(const CtpHq&) = delete;

  // False for an empty front, one longer than kMaxTextLength, or when the CTP
  // library makes no API; else the API runs and the receiving thread starts.
  // The time-out is at least 3 seconds. Called once per client.
  bool Connect(const std::string& front, TickCallBack callback, int timeout);
  // Asks the front for the code every time; true (and counted) when the
  // request left. A code longer than kMaxTextLength is refused.
  bool SubCode(const std::string& code);
  // Counts down (never below 0); true when the count reached 0 and the front
  // was told; false while other subscriptions remain or none was there.
  bool UnSubCode(const std::string& code);
  // Stops the thread, releases the API, deletes the flow folder. Idempotent.
  void Release();
  // Makes the client's flow folder (unique per client) and returns it.
  std::string CreateFlowDir();

  // The tick of one depth record, its date from `now` (see the header); false
  // for a record without an open price (OpenPrice above 300000).
  // The receiving thread's last local times, so the ticks of one second ask
  // the C library once (its local-time calls take a process-wide lock).
  struct TimeCache {
    std::time_t now = -1;
    std::tm local{};
    int year = -1, yday = -1, updateSeconds = -1;
    std::time_t tickSecond = 0;
  };
  static bool ToTickData(const CThostFtdcDepthMarketDataField& record, std::time_t now,
                         BrokerlinkApi::TickData& tick, TimeCache* cache = nullptr);

  bool IsLogin() const { return m_logined.load(); }
  int Count(const std::string& code) const;
  const std::string& FlowDir() const { return m_flowDir; }
  int Timeout() const { return m_timeout; }
  std::uint64_t Dropped() const { return m_dropped.load(); }
  std::size_t QueueLength() const;
  std::size_t QueueHigh() const { return m_queueHigh.load(); }

  // CThostFtdcMdSpi
  void OnFrontConnected() override;
  void OnFrontDisconnected(int nReason) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                      bool bIsLast) override;
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) override;

 private:
  // One pass of the receiving thread; always true (the thread ends at Release).
  bool ReceiveLoop();
  // The next batch of at most kPassRecords records into m_pass; how many (0 after a wait in vain).
  std::size_t PopPass();
  void Report(const char* text);
  bool SendCode(bool subscribe, const std::string& code);

  const std::string m_workFolder;
  Options m_options;
  CThostFtdcMdApi* m_api = nullptr;  // released through its own Release()

  mutable std::mutex m_queueLock;
  std::condition_variable m_queueReady;
  using Queue = RecordBatches<CThostFtdcDepthMarketDataField, kPassRecords>;
  Queue m_queue;  // under m_queueLock
  std::atomic<std::uint64_t> m_dropped{0};
  std::atomic<std::size_t> m_queueHigh{0};
  bool m_floodReported = false;  // under m_queueLock
  bool m_stopping = false;       // under m_queueLock
  bool m_disconnectPending = false;  // under m_queueLock: the receiving thread reports it
  bool m_receiverWaiting = false;    // under m_queueLock: the receiving thread sleeps on m_queueReady

  std::atomic<int> m_requestId{0};
  Queue::BatchPtr m_pass;  // the receiving thread's: the batch of its last pass
  TimeCache m_timeCache;  // the receiving thread's
  bool m_inBurst = false;  // the receiving thread's: its last pass found records
  std::size_t m_lastPass = 0;  // the receiving thread's: records its last pass took

  mutable std::mutex m_countLock;
  std::map<std::string, int> m_counts;

  std::string m_flowDir;
  LoopThreadClass m_thread;
  std::atomic<bool> m_logined{false};
  TickCallBack m_callback;
  int m_timeout = 3;

  // The watchdog: seconds waited for a login, and whether this outage was reported.
  int m_waitedSeconds = 0;
  bool m_waitReported = false;
};

}  // namespace brokerlink
