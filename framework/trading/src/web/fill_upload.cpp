// Fill recording of the broker account and its upload to the user-data
// server (see trading/fill_upload.h).
#include "trading/fill_upload.h"

#include <chrono>
#include <mutex>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/loopthread.h"
#include "marketdata/contracts.h"
#include "trading/policy_trade.h"
#include "trading/trade_init.h"

namespace {

// One upload waiting for the worker.
struct FillUpload {
  std::string json;     // the fill as JSON text
  std::string company;  // the broker company of the login
};

// The upload worker: posts the fills one after another, so the message
// thread never waits for the server.
class FillUploader {
 public:
  ~FillUploader() { Stop(); }
  void Post(FillUpload upload) {
    {
      std::lock_guard lock(m_lock);
      // The worker starts with the first upload, under the lock so that two callers cannot both
      // start it.
      if (!m_thread.HasThread()) m_thread.Start([this](void*) { return Step(); }, "成交上传");
      // Counted before the push; otherwise a fast worker could finish the upload first and take
      // the count below zero.
      ++m_pending;
    }
    m_queue.Push(std::move(upload));
  }
  // Waits a limited time, so a hanging server cannot hold up the exit for ever.
  void Stop() {
    std::lock_guard lock(m_lock);
    if (!m_thread.StopWithin(kTradeThreadStopLimit))
      Log_Default("FillUploader::Stop", "成交上传线程在%lld毫秒内没有结束,不再等待",
                  static_cast<long long>(kTradeThreadStopLimit.count()));
  }
  int Pending() const { return m_pending; }

 private:
  // The wait ends after 50 ms without an upload, which gives the loop a regular chance to notice a
  // stop.
  bool Step() {
    FillUpload upload;
    if (!m_queue.WaitPop(upload, std::chrono::milliseconds(50))) return true;
    Send(upload);
    // Lowered after sending, so Pending includes the upload in progress.
    --m_pending;
    return true;
  }
  static void Send(const FillUpload& upload) {
    const char* fn = "CPolicyTradeClass::SendToServer";
    // The web request is made only when the company name contains kCopyTradingCompany. Its failure
    // is logged and the post below still goes out.
    if (upload.company.find(kCopyTradingCompany) != std::string::npos &&
        CFuturesInstrumentInfo::RequestWebApi(5, upload.json) < 0)
      Log_Default(fn, "********************成交数据上传云失败*********************！");
    const std::string url = Trade_UserDataServerAddress() + "/post_add_user_datak";
    std::string answer;
    CHttpClient().Post(url, upload.json, answer);
    Log_Default(fn, "A发送成交记录到服务器 %s 返回strOutput=%s", url.c_str(), answer.c_str());
    // The server accepts with exactly "1". Any other answer is logged, and the fill is not queued
    // again.
    if (answer != "1") Log_Default(fn, "传送成交数据失败 %s", url.c_str());
    Trade_SetLastTradeData(upload.json);
  }

  std::mutex m_lock;
  std::atomic<int> m_pending{0};
  SafeQueue<FillUpload> m_queue;
  LoopThreadClass m_thread;
};

FillUploader& Uploader() {
  static FillUploader uploader;
  return uploader;
}

// The upload worker writes this text while other threads may read it, hence the lock.
std::mutex g_lastTradeLock;
std::string g_lastTradeData;  // m_strRecordLastTradeData

}  // namespace

std::string Trade_UserDataServerAddress() {
  return File_GetServiceAddress("UserDataServer", SERVER_BUSINESS, kUserDataServerPort);
}
std::string Trade_ClientIpServerAddress() {
  return File_GetServiceAddress("ClientIpServer", SERVER_BUSINESS, kClientIpServerPort);
}

std::string Trade_GetLastTradeData() {
  std::lock_guard lock(g_lastTradeLock);
  // Before the first fill callers still get valid JSON, an empty object.
  return g_lastTradeData.empty() ? "{}" : g_lastTradeData;
}

void Trade_SetLastTradeData(const std::string& text) {
  std::lock_guard lock(g_lastTradeLock);
  g_lastTradeData = text;
}

int Trade_PendingFillUploads() { return Uploader().Pending(); }
void Trade_StopFillUploads() { Uploader().Stop(); }

// Marks a close of an earlier day's position: a label containing 平 gains (昨) unless closeToday is
// set. Opening labels stay as they are.
std::string Trade_UploadDirectLabel(int direction, bool closeToday) {
  std::string label = Trade_GetSignalName(direction);
  if (label.find("平") != std::string::npos && !closeToday) label += "(昨)";
  return label;
}

// Builds the fill's record and its JSON text, passes the text on and returns the record to the
// caller. The posting itself happens on the worker, so this call does not wait for the server.
TradeFillRecord CPolicyTradeClass::SendToServer(const TradeRspMsg& fill, const std::string& company) {
  const char* fn = "CPolicyTradeClass::SendToServer";
  TradeFillRecord record = MakeTradeFillRecord(fill);
  TradeJsonRecord j;
  j.strQrxAccount = CFuturesInstrumentInfo::GetUserId();
  j.strCtpAccount = fill.strUserId;
  j.strCompany = company;
  j.strCode = fill.strCode;
  j.strCodeCh = record.strCodeCh;
  j.direct = fill.direction;
  j.strDirect = Trade_UploadDirectLabel(fill.direction, fill.isCloseToday);
  j.price = record.price;
  j.vol = std::to_string(fill.orderVolume);
  j.tradedVol = std::to_string(fill.tradedVolume);
  j.realTradedVol = std::to_string(fill.realTradeVolume);
  j.strTime = fill.strTradeTime;
  j.strTradeId = fill.strTradeNo;
  // The commission is sent only for fills whose memo contains 量化版; the others report "0".
  j.dCommision = record.strOp.find("量化版") != std::string::npos ? record.dCommision : "0";
  j.strOp = record.strOp;
  const std::string text = j.ToJsonString();
  // Logs the text of an earlier fill, as this one is stored later.
  Log_Default(fn, "m_strRecordLastTradeData=%s", Trade_GetLastTradeData().c_str());
  // A memo marks an order of this program. A fill without one is not uploaded but still becomes
  // the last trade data. The memo set here reaches the returned record, not the JSON text, which
  // is already made.
  if (!record.strOp.empty()) {
    Uploader().Post({text, company});
  } else {
    Log_Default(fn, "外部软件操作 ");
    record.strOp = kOtherSoftwareMemo;
    Trade_SetLastTradeData(text);
  }
  return record;
}
