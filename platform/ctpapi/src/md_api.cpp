// The market-data API object: one connection to a market-data front at a
// time, run by one thread of the library that connects, reads the front's
// lines and calls the Spi; requests are written by the caller's thread under
// the send lock. The connection's opening and framing are the trading
// library's (ctpwire); the front's protocol is in servers/simfront/PROTOCOL.md.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctpapi/md_api.h"
#include "ctpapi/wire.h"
#include "depth_line.h"
#include "field_codec.h"

namespace ctpapi {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// These reasons end a connection in RunConnection and reach the Spi through OnFrontDisconnected; a
// goodbye from the front can supply its own number instead.
constexpr int kReasonReadFailed = 0x1001;
constexpr int kReasonWriteFailed = 0x1002;
constexpr int kReasonBadMessage = 0x2003;
constexpr auto kConnectTimeout = 5s;
constexpr auto kFirstRetry = 200ms;
constexpr auto kLongestRetry = 3000ms;

// State shared by the API object and the library's thread. Both hold it through a shared_ptr, so
// it outlives whichever ends first.
struct MdShared {
  MdShared() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~MdShared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  MdShared(const MdShared&) = delete;
  MdShared& operator=(const MdShared&) = delete;

  // Nothing in MdShared reads the eventfd back, so after one Wake it stays readable and every
  // later poll on it returns at once. That suits a stop, which is final.
  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
  }
  bool Sleep(Clock::duration limit) {
    pollfd p{wakeFd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
    return !stop.load();
  }

  const int wakeFd;
  std::atomic<bool> stop{false};
  std::atomic<CThostFtdcMdSpi*> spi{nullptr};
  // Set in the MdApi constructor before the thread starts, so it is read without a lock.
  std::string flowPath;

  std::mutex configLock;
  std::vector<std::string> fronts;
  std::string tradingDay;

  // Guards fd, ready and writeFailed, and is held for a whole write so that two callers' lines
  // cannot mix on the socket.
  std::mutex sendLock;
  int fd = -1;
  bool ready = false;
  bool writeFailed = false;

  std::mutex doneLock;
  std::condition_variable doneCv;
  bool done = false;
};

void WriteLog(const MdShared& s, const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string line = std::string(stamp) + " " + text + "\n";
  // The path is used as a plain prefix: "flow/" gives "flow/ctpapi.log", while "flow" gives
  // "flowctpapi.log".
  if (s.flowPath.empty()) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  const int fd = ::open((s.flowPath + "ctpapi.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

template <typename T>
bool DecodeMember(const Json::Value& message, const char* key, T& record) {
  const Json::Value& v = message[key];
  // A missing member reads as JSON null and also ends here, leaving the record untouched; callers
  // then pass a null pointer to the Spi instead of the record.
  if (!v.isObject()) return false;
  Decode(v, record);
  return true;
}

// Only a real JSON true counts as last; a missing member or a number such as 1 gives false.
// RequestId likewise falls back to 0.
bool IsLast(const Json::Value& m) { return m[ctpwire::kLast].isBool() && m[ctpwire::kLast].asBool(); }
int RequestId(const Json::Value& m) { return m[ctpwire::kId].isInt() ? m[ctpwire::kId].asInt() : 0; }

template <void (CThostFtdcMdSpi::*M)(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool)>
void CallInstrumentRsp(CThostFtdcMdSpi* spi, const Json::Value& m) {
  CThostFtdcSpecificInstrumentField record;
  CThostFtdcRspInfoField info;
  const bool hasRecord = DecodeMember(m, ctpwire::kFields, record);
  const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
  (spi->*M)(hasRecord ? &record : nullptr, hasInfo ? &info : nullptr, RequestId(m), IsLast(m));
}

// One line of the front: 0 to go on, else the reason to end the connection
// (-1: the front said goodbye with reason `bye`).
int HandleLine(MdShared& s, DepthLineReader& depth, std::string_view line, int& bye) {
  // Depth records, nearly every line, without the general JSON tree.
  {
    CThostFtdcDepthMarketDataField record;
    if (depth.Read(line, record)) {
      if (auto* spi = s.spi.load()) spi->OnRtnDepthMarketData(&record);
      return 0;
    }
  }
  Json::Value m;
  std::string error;
  // Read declined the line, so it goes through the general parser; text that does not parse ends
  // the connection.
  if (!ctpwire::ParseMessage(line, m, error)) return kReasonBadMessage;
  if (m.isMember(ctpwire::kBye)) {
    bye = m[ctpwire::kBye].isInt() ? m[ctpwire::kBye].asInt() : kReasonReadFailed;
    return -1;
  }
  if (m.isMember(ctpwire::kHello)) {
    const Json::Value& hello = m[ctpwire::kHello];
    if (!hello.isObject()) return kReasonBadMessage;
    {
      std::lock_guard guard(s.configLock);
      // A hello without a trading day keeps the one from the previous connection.
      if (hello["tradingDay"].isString()) s.tradingDay = hello["tradingDay"].asString();
    }
    {
      std::lock_guard guard(s.sendLock);
      // Set before OnFrontConnected so that a login sent from inside that call-back is accepted.
      // The lock is released first, because Send takes the same non-recursive mutex.
      s.ready = true;
    }
    if (auto* spi = s.spi.load()) spi->OnFrontConnected();
    return 0;
  }
  const Json::Value& name = m[ctpwire::kCb];
  if (!name.isString()) return kReasonBadMessage;
  auto* spi = s.spi.load();
  // Hello and goodbye are handled above, so the connection keeps its state without a Spi; other
  // messages are dropped.
  if (!spi) return 0;
  const std::string& cb = name.asString();
  // Depth messages come here only when DepthLineReader did not take the line.
  if (cb == "OnRtnDepthMarketData") {
    CThostFtdcDepthMarketDataField record;
    if (!m[ctpwire::kFields].isObject()) return 0;
    DecodeDepth(m[ctpwire::kFields], record);
    spi->OnRtnDepthMarketData(&record);
  } else if (cb == "OnRspUserLogin") {
    CThostFtdcRspUserLoginField record;
    CThostFtdcRspInfoField info;
    const bool hasRecord = DecodeMember(m, ctpwire::kFields, record);
    const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
    spi->OnRspUserLogin(hasRecord ? &record : nullptr, hasInfo ? &info : nullptr, RequestId(m), IsLast(m));
  } else if (cb == "OnRspUserLogout") {
    CThostFtdcUserLogoutField record;
    CThostFtdcRspInfoField info;
    const bool hasRecord = DecodeMember(m, ctpwire::kFields, record);
    const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
    spi->OnRspUserLogout(hasRecord ? &record : nullptr, hasInfo ? &info : nullptr, RequestId(m), IsLast(m));
  } else if (cb == "OnRspSubMarketData") {
    CallInstrumentRsp<&CThostFtdcMdSpi::OnRspSubMarketData>(spi, m);
  } else if (cb == "OnRspUnSubMarketData") {
    CallInstrumentRsp<&CThostFtdcMdSpi::OnRspUnSubMarketData>(spi, m);
  } else if (cb == "OnRspError") {
    CThostFtdcRspInfoField info;
    const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
    spi->OnRspError(hasInfo ? &info : nullptr, RequestId(m), IsLast(m));
  }
  // Other call-backs of a newer front are passed over.
  return 0;
}

int RunConnection(MdShared& s, int fd) {
  Json::Value hello(Json::objectValue);
  hello["api"] = CThostFtdcMdApi::GetApiVersion();
  Json::Value opening;
  opening[ctpwire::kHello] = hello;
  // Written without the send lock: ready is still false, so Send refuses every request and nothing
  // can get in ahead of the hello.
  if (!ctpwire::SendAll(fd, ctpwire::FormatMessage(opening))) return kReasonWriteFailed;
  ctpwire::LineBuffer buffer;
  DepthLineReader depth;
  std::vector<char> chunk(65536);
  while (!s.stop) {
    // Waits without a time limit; the second descriptor lets Release interrupt the wait.
    pollfd p[2] = {{fd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return kReasonReadFailed;
    }
    if (s.stop) break;
    // Hang-up and error count as readable, because the recv below then reports the end of the
    // connection.
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::lock_guard guard(s.sendLock);
      // When Send fails it shuts the socket down, which shows up here as an ordinary end of
      // stream; writeFailed tells the two cases apart.
      return s.writeFailed ? kReasonWriteFailed : kReasonReadFailed;
    }
    buffer.Append(chunk.data(), static_cast<std::size_t>(n));
    for (;;) {
      bool tooLong = false;
      const auto line = buffer.NextLineView(tooLong);  // read before the next one
      if (tooLong) return kReasonBadMessage;
      if (!line) break;
      if (line->empty()) continue;
      int bye = 0;
      const int end = HandleLine(s, depth, *line, bye);
      // The goodbye reason travels in its own variable, so any number the front sends, even 0, is
      // returned as it is.
      if (end == -1) return bye;
      if (end != 0) {
        WriteLog(s, "market-data front sent a line that is not a message: connection closed");
        return end;
      }
      // The call-back may have called Release; lines still in the buffer are then not delivered.
      if (s.stop) return 0;
    }
  }
  return 0;
}

void RunThread(const std::shared_ptr<MdShared>& shared) {
  MdShared& s = *shared;
  std::size_t next = 0;
  auto retry = std::chrono::duration_cast<Clock::duration>(kFirstRetry);
  while (!s.stop) {
    std::string front;
    {
      std::lock_guard guard(s.configLock);
      // Takes the fronts in turn: with two registered, next runs 0, 1, 2 and picks the first, the
      // second, then the first again. The text is copied because RegisterFront may grow the list
      // meanwhile.
      if (!s.fronts.empty()) front = s.fronts[next++ % s.fronts.size()];
    }
    std::string host;
    int port = 0;
    int fd = -1;
    if (!front.empty() && ctpwire::ParseFrontAddress(front, host, port))
      fd = ctpwire::ConnectTcp(host, port, s.wakeFd,
                               std::chrono::duration_cast<std::chrono::milliseconds>(kConnectTimeout));
    if (fd < 0) {
      if (!s.Sleep(retry)) break;
      // Waits grow 200, 400, 800, 1600 ms and then stay at 3000, since 3200 is over the limit.
      retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
      continue;
    }
    {
      std::lock_guard guard(s.sendLock);
      s.fd = fd;
      s.ready = false;
      s.writeFailed = false;
    }
    // The shutdown after this must come before the send lock is taken: a caller blocked in SendAll
    // holds that lock and is released by the shutdown.
    const int reason = RunConnection(s, fd);
    ::shutdown(fd, SHUT_RDWR);
    bool wasReady = false;
    {
      std::lock_guard guard(s.sendLock);
      wasReady = s.ready;
      s.ready = false;
      // Cleared under the lock before the descriptor is closed, so no Send can write to a number
      // the system has already given to something else.
      s.fd = -1;
    }
    ::close(fd);
    // After a stop the Spi gets no OnFrontDisconnected; its owner may already have let it go.
    if (s.stop) break;
    // Only a connection that got its hello resets the wait and is reported as lost. One that
    // opened but never answered keeps the growing wait.
    if (wasReady) {
      retry = std::chrono::duration_cast<Clock::duration>(kFirstRetry);
      if (auto* spi = s.spi.load()) spi->OnFrontDisconnected(reason);
    }
    if (!s.Sleep(retry)) break;
    retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
  }
  std::lock_guard guard(s.doneLock);
  // Changed under doneLock so that Join cannot check the flag and then miss the notification.
  s.done = true;
  s.doneCv.notify_all();
}

// The destructor is private, so the object must come from new and ends through Release.
class MdApi final : public CThostFtdcMdApi {
 public:
  explicit MdApi(const char* flowPath) : m_shared(std::make_shared<MdShared>()) {
    m_shared->flowPath = flowPath ? flowPath : "";
  }

  void Release() override {
    // Stop is set before the wake-up, so the woken thread finds it true. A thread cannot join
    // itself, hence the detach below when a call-back releases the object.
    m_shared->stop = true;
    m_shared->Wake();
    if (m_thread.joinable()) {
      if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();  // called from a call-back: the thread ends after it
      else
        m_thread.join();
    }
    delete this;
  }

  void Init() override {
    if (m_thread.joinable() || m_shared->stop) return;
    // The thread gets its own copy of the shared_ptr, which keeps the state alive after a detach
    // and the deletion of this object.
    m_thread = std::thread(RunThread, m_shared);
  }

  int Join() override {
    std::unique_lock lock(m_shared->doneLock);
    // Returns at once when Init has started no thread, otherwise when RunThread has finished.
    m_shared->doneCv.wait(lock, [this] { return m_shared->done || !m_thread.joinable(); });
    return 0;
  }

  const char* GetTradingDay() override {
    std::lock_guard guard(m_shared->configLock);
    // Copied so that the returned pointer does not refer to the string the library's thread
    // rewrites at each hello. It is empty before the first trading day arrives, and the next call
    // may invalidate it.
    m_tradingDay = m_shared->tradingDay;
    return m_tradingDay.c_str();
  }

  void RegisterFront(char* address) override {
    if (!address) return;
    std::lock_guard guard(m_shared->configLock);
    // Stored unchecked; RunThread parses it at each attempt and treats an unreadable address like
    // a failed connection.
    m_shared->fronts.emplace_back(address);
  }

  void RegisterSpi(CThostFtdcMdSpi* spi) override { m_shared->spi = spi; }

  int ReqUserLogin(CThostFtdcReqUserLoginField* login, int requestId) override {
    // A null record is sent as an all-zero one, not refused.
    CThostFtdcReqUserLoginField empty{};
    return Send("ReqUserLogin", requestId, Encode(login ? *login : empty));
  }

  int ReqUserLogout(CThostFtdcUserLogoutField* logout, int requestId) override {
    CThostFtdcUserLogoutField empty{};
    return Send("ReqUserLogout", requestId, Encode(logout ? *logout : empty));
  }

  int SubscribeMarketData(char* codes[], int count) override { return SendCodes("SubscribeMarketData", codes, count); }
  int UnSubscribeMarketData(char* codes[], int count) override {
    return SendCodes("UnSubscribeMarketData", codes, count);
  }

 private:
  ~MdApi() override = default;

  int SendCodes(const char* name, char* codes[], int count) {
    if (!codes || count < 1) return -1;
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
      // One null or empty code refuses the whole request before anything is sent.
      if (!codes[i] || !codes[i][0]) return -1;
      CThostFtdcSpecificInstrumentField one{};
      // Passing the code through a record field cuts it to what InstrumentID can hold, at a
      // character boundary. The strnlen limit stops the reading at that size too.
      PutFieldText(one.InstrumentID, sizeof one.InstrumentID,
                   FieldTextToUtf8(codes[i], strnlen(codes[i], sizeof one.InstrumentID - 1)));
      list.append(FieldTextToUtf8(one.InstrumentID, sizeof one.InstrumentID));
    }
    Json::Value fields;
    fields["InstrumentIDs"] = list;
    return Send(name, 0, fields);
  }

  int Send(const char* name, int requestId, const Json::Value& fields) {
    Json::Value m;
    m[ctpwire::kReq] = name;
    m[ctpwire::kId] = requestId;
    m[ctpwire::kFields] = fields;
    // Formatted before the lock is taken, so the lock covers only the check and the write.
    const std::string line = ctpwire::FormatMessage(m);
    std::lock_guard guard(m_shared->sendLock);
    // Requests are refused, not queued, until the front's hello has arrived; callers must send
    // again after OnFrontConnected.
    if (m_shared->fd < 0 || !m_shared->ready) return -1;
    if (!ctpwire::SendAll(m_shared->fd, line)) {
      // Part of the line may already be out, so the connection cannot go on. The shutdown wakes
      // the library's thread, which reports the write failure and reconnects.
      m_shared->writeFailed = true;
      ::shutdown(m_shared->fd, SHUT_RDWR);
      return -1;
    }
    return 0;
  }

  std::shared_ptr<MdShared> m_shared;
  std::thread m_thread;
  std::string m_tradingDay;
};

}  // namespace
}  // namespace ctpapi

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char* flowPath, bool udp, bool multicast) {
  // Connections are TCP only, so asking for either other transport yields null, which the caller
  // must check.
  if (udp || multicast) return nullptr;
  return new ctpapi::MdApi(flowPath);
}

const char* CThostFtdcMdApi::GetApiVersion() { return "ctpapi-md 1.0"; }

// C linkage gives the factory an unmangled name, so it can be looked up in the loaded library by
// that name.
extern "C" CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath, bool udp, bool multicast) {
  return CThostFtdcMdApi::CreateFtdcMdApi(flowPath, udp, multicast);
}
