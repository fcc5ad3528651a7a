// The trading API object: one connection to a front at a time, run by one
// thread of the library that connects, reads the front's lines and calls the
// Spi; requests are written by the caller's thread under the send lock.
//
// Everything the thread touches lives in `Shared`, which the thread co-owns:
// Release() called from inside a call-back can delete the API object while
// the thread finishes that call-back and then ends on its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ctpapi/trader_api.h"
#include "ctpapi/wire.h"
#include "field_codec.h"
#include "platform/fileio.h"

namespace ctpapi {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kReasonReadFailed = 0x1001;
constexpr int kReasonWriteFailed = 0x1002;
constexpr int kReasonBadMessage = 0x2003;
constexpr auto kConnectTimeout = 5s;
constexpr auto kFirstRetry = 200ms;
constexpr auto kLongestRetry = 3000ms;
constexpr const char* kFlowFile = "ctpapi.flow";
constexpr const char* kLogFile = "ctpapi.log";
// How far above where the private topic stands (the last number seen, or
// where this connection's login found it) a message's number may lie.
constexpr long long kMaxPrivateSeqStep = 1'000'000;
// Lines the library writes about one connection's doubtful messages at most;
// the rest of that connection's are counted in one last line.
constexpr int kMaxNotesPerConnection = 32;
// Unknown call-back names the library remembers (each logged once).
constexpr std::size_t kMaxUnknownNames = 64;

const char* ResumeName(int mode) {
  switch (mode) {
    case THOST_TERT_RESTART: return "restart";
    case THOST_TERT_RESUME: return "resume";
    case THOST_TERT_QUICK: return "quick";
    default: return "none";
  }
}

// The private topic's own call-backs: order states and trades, the errors of
// orders and cancels, the bank transfers' notices. Only their numbers move
// the topic on.
bool IsPrivateTopicCallBack(const std::string& name) {
  static const std::set<std::string, std::less<>> names = {
      "OnRtnOrder",
      "OnRtnTrade",
      "OnErrRtnOrderInsert",
      "OnErrRtnOrderAction",
      "OnRtnFromBankToFutureByFuture",
      "OnRtnFromFutureToBankByFuture",
      "OnRtnQueryBankBalanceByFuture",
      "OnErrRtnBankToFutureByFuture",
      "OnErrRtnFutureToBankByFuture",
      "OnErrRtnQueryBankBalanceByFuture",
  };
  return names.count(name) != 0;
}

int IntMember(const Json::Value& object, const char* name, int fallback = 0) {
  const Json::Value& v = object[name];
  return v.isInt() ? v.asInt() : fallback;
}

struct Shared {
  Shared() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Shared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
  }
  // Sleep up to `limit`; false when woken to stop.
  bool Sleep(Clock::duration limit) {
    pollfd p{wakeFd, POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    ::poll(&p, 1, static_cast<int>(ms));
    return !stop.load();
  }

  const int wakeFd;
  std::atomic<bool> stop{false};
  std::atomic<CThostFtdcTraderSpi*> spi{nullptr};
  std::atomic<int> privateMode{THOST_TERT_RESTART};
  std::atomic<int> publicMode{THOST_TERT_RESTART};

  std::mutex configLock;  // fronts, trading day
  std::vector<std::string> fronts;
  std::string flowPath;
  std::string tradingDay;

  // Sending side, guarded by sendLock.
  std::mutex sendLock;
  int fd = -1;
  bool ready = false;        // the front answered our opening line
  bool writeFailed = false;
  int queryRate = 0;         // queries per second the front takes, 0: any
  int maxPending = 0;        // queries waiting for their answer, 0: any
  std::deque<Clock::time_point> recentQueries;
  std::multiset<int> pendingQueries;

  // Used by the library's thread only.
  long long privateSeq = 0;  // last private-topic message seen (or passed over) this trading day
  std::string flowDay;       // trading day of privateSeq
  int connectionMode = THOST_TERT_RESTART;  // private-topic mode of the running connection
  long long loginSeq = -1;   // where this connection's login found the topic, -1 before the login
  std::set<std::string> unknownNames;  // unknown call-backs already logged
  int notes = 0;             // doubtful messages of this connection logged so far

  std::mutex doneLock;
  std::condition_variable doneCv;
  bool done = false;
};

// ---- Call-back dispatch ---------------------------------------------------------

using Dispatch = void (*)(CThostFtdcTraderSpi*, const Json::Value&);

template <typename T>
bool DecodeMember(const Json::Value& message, const char* key, T& record) {
  const Json::Value& v = message[key];
  if (!v.isObject()) return false;
  Decode(v, record);
  return true;
}

template <typename T, void (CThostFtdcTraderSpi::*M)(T*, CThostFtdcRspInfoField*, int, bool)>
void CallRsp(CThostFtdcTraderSpi* spi, const Json::Value& m) {
  T record;
  CThostFtdcRspInfoField info;
  const bool hasRecord = DecodeMember(m, ctpwire::kFields, record);
  const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
  (spi->*M)(hasRecord ? &record : nullptr, hasInfo ? &info : nullptr, IntMember(m, ctpwire::kId),
            m[ctpwire::kLast].isBool() && m[ctpwire::kLast].asBool());
}

template <typename T, void (CThostFtdcTraderSpi::*M)(T*)>
void CallRtn(CThostFtdcTraderSpi* spi, const Json::Value& m) {
  T record;
  if (DecodeMember(m, ctpwire::kFields, record)) (spi->*M)(&record);
}

template <typename T, void (CThostFtdcTraderSpi::*M)(T*, CThostFtdcRspInfoField*)>
void CallErrRtn(CThostFtdcTraderSpi* spi, const Json::Value& m) {
  T record;
  CThostFtdcRspInfoField info;
  const bool hasRecord = DecodeMember(m, ctpwire::kFields, record);
  const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
  (spi->*M)(hasRecord ? &record : nullptr, hasInfo ? &info : nullptr);
}

void CallRspError(CThostFtdcTraderSpi* spi, const Json::Value& m) {
  CThostFtdcRspInfoField info;
  const bool hasInfo = DecodeMember(m, ctpwire::kRspInfo, info);
  spi->OnRspError(hasInfo ? &info : nullptr, IntMember(m, ctpwire::kId),
                  m[ctpwire::kLast].isBool() && m[ctpwire::kLast].asBool());
}

using S = CThostFtdcTraderSpi;

const std::unordered_map<std::string, Dispatch>& DispatchTable() {
  static const std::unordered_map<std::string, Dispatch> table = {
      {"OnRspAuthenticate", &CallRsp<CThostFtdcRspAuthenticateField, &S::OnRspAuthenticate>},
      {"OnRspUserLogin", &CallRsp<CThostFtdcRspUserLoginField, &S::OnRspUserLogin>},
      {"OnRspUserLogout", &CallRsp<CThostFtdcUserLogoutField, &S::OnRspUserLogout>},
      {"OnRspUserPasswordUpdate",
       &CallRsp<CThostFtdcUserPasswordUpdateField, &S::OnRspUserPasswordUpdate>},
      {"OnRspTradingAccountPasswordUpdate",
       &CallRsp<CThostFtdcTradingAccountPasswordUpdateField, &S::OnRspTradingAccountPasswordUpdate>},
      {"OnRspSettlementInfoConfirm",
       &CallRsp<CThostFtdcSettlementInfoConfirmField, &S::OnRspSettlementInfoConfirm>},
      {"OnRspOrderInsert", &CallRsp<CThostFtdcInputOrderField, &S::OnRspOrderInsert>},
      {"OnRspOrderAction", &CallRsp<CThostFtdcInputOrderActionField, &S::OnRspOrderAction>},
      {"OnRspQryOrder", &CallRsp<CThostFtdcOrderField, &S::OnRspQryOrder>},
      {"OnRspQryTrade", &CallRsp<CThostFtdcTradeField, &S::OnRspQryTrade>},
      {"OnRspQryInvestorPosition",
       &CallRsp<CThostFtdcInvestorPositionField, &S::OnRspQryInvestorPosition>},
      {"OnRspQryTradingAccount", &CallRsp<CThostFtdcTradingAccountField, &S::OnRspQryTradingAccount>},
      {"OnRspQryInvestor", &CallRsp<CThostFtdcInvestorField, &S::OnRspQryInvestor>},
      {"OnRspQryInstrumentMarginRate",
       &CallRsp<CThostFtdcInstrumentMarginRateField, &S::OnRspQryInstrumentMarginRate>},
      {"OnRspQryInstrumentCommissionRate",
       &CallRsp<CThostFtdcInstrumentCommissionRateField, &S::OnRspQryInstrumentCommissionRate>},
      {"OnRspQryExchangeMarginRate",
       &CallRsp<CThostFtdcExchangeMarginRateField, &S::OnRspQryExchangeMarginRate>},
      {"OnRspQryInstrument", &CallRsp<CThostFtdcInstrumentField, &S::OnRspQryInstrument>},
      {"OnRspQrySettlementInfo", &CallRsp<CThostFtdcSettlementInfoField, &S::OnRspQrySettlementInfo>},
      {"OnRspQryInvestorPositionDetail",
       &CallRsp<CThostFtdcInvestorPositionDetailField, &S::OnRspQryInvestorPositionDetail>},
      {"OnRspQryNotice", &CallRsp<CThostFtdcNoticeField, &S::OnRspQryNotice>},
      {"OnRspQryInvestorProductGroupMargin",
       &CallRsp<CThostFtdcInvestorProductGroupMarginField, &S::OnRspQryInvestorProductGroupMargin>},
      {"OnRspQryTransferSerial", &CallRsp<CThostFtdcTransferSerialField, &S::OnRspQryTransferSerial>},
      {"OnRspQryAccountregister",
       &CallRsp<CThostFtdcAccountregisterField, &S::OnRspQryAccountregister>},
      {"OnRspQryContractBank", &CallRsp<CThostFtdcContractBankField, &S::OnRspQryContractBank>},
      {"OnRspFromBankToFutureByFuture",
       &CallRsp<CThostFtdcReqTransferField, &S::OnRspFromBankToFutureByFuture>},
      {"OnRspFromFutureToBankByFuture",
       &CallRsp<CThostFtdcReqTransferField, &S::OnRspFromFutureToBankByFuture>},
      {"OnRspQueryBankAccountMoneyByFuture",
       &CallRsp<CThostFtdcReqQueryAccountField, &S::OnRspQueryBankAccountMoneyByFuture>},
      {"OnRspError", &CallRspError},
      {"OnRtnOrder", &CallRtn<CThostFtdcOrderField, &S::OnRtnOrder>},
      {"OnRtnTrade", &CallRtn<CThostFtdcTradeField, &S::OnRtnTrade>},
      {"OnRtnFromBankToFutureByFuture",
       &CallRtn<CThostFtdcRspTransferField, &S::OnRtnFromBankToFutureByFuture>},
      {"OnRtnFromFutureToBankByFuture",
       &CallRtn<CThostFtdcRspTransferField, &S::OnRtnFromFutureToBankByFuture>},
      {"OnRtnQueryBankBalanceByFuture",
       &CallRtn<CThostFtdcNotifyQueryAccountField, &S::OnRtnQueryBankBalanceByFuture>},
      {"OnErrRtnOrderInsert", &CallErrRtn<CThostFtdcInputOrderField, &S::OnErrRtnOrderInsert>},
      {"OnErrRtnOrderAction", &CallErrRtn<CThostFtdcOrderActionField, &S::OnErrRtnOrderAction>},
      {"OnErrRtnBankToFutureByFuture",
       &CallErrRtn<CThostFtdcReqTransferField, &S::OnErrRtnBankToFutureByFuture>},
      {"OnErrRtnFutureToBankByFuture",
       &CallErrRtn<CThostFtdcReqTransferField, &S::OnErrRtnFutureToBankByFuture>},
      {"OnErrRtnQueryBankBalanceByFuture",
       &CallErrRtn<CThostFtdcReqQueryAccountField, &S::OnErrRtnQueryBankBalanceByFuture>},
  };
  return table;
}

// ---- Flow folder -------------------------------------------------------------------

// The last private-topic message seen, kept in the flow folder so that a new
// API object can resume where the previous one stopped.
void LoadFlow(Shared& s) {
  if (s.flowPath.empty()) return;
  const auto text = plat::ReadWholeFile(s.flowPath + kFlowFile);
  Json::Value flow;
  std::string error;
  if (!text || !ctpwire::ParseMessage(*text, flow, error)) return;
  if (flow["privateSeq"].isInt64()) s.privateSeq = std::max<long long>(0, flow["privateSeq"].asInt64());
  if (flow["tradingDay"].isString()) s.flowDay = flow["tradingDay"].asString();
}

void SaveFlow(const Shared& s) {
  if (s.flowPath.empty() || !std::filesystem::is_directory(s.flowPath)) return;
  Json::Value flow;
  flow["tradingDay"] = s.flowDay;
  flow["privateSeq"] = static_cast<Json::Int64>(s.privateSeq);
  plat::WriteFileAtomic(s.flowPath + kFlowFile, ctpwire::FormatMessage(flow));
}

// ---- The library's log -------------------------------------------------------------

// One line of the library's log: "ctpapi.log" in the flow folder, standard
// error without one.
void WriteLog(const Shared& s, const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string line = std::string(stamp) + " " + text + "\n";
  if (s.flowPath.empty()) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  const int fd = ::open((s.flowPath + kLogFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

// A doubtful message of the running connection, logged up to
// kMaxNotesPerConnection times.
void Note(Shared& s, const std::string& text) {
  if (s.notes > kMaxNotesPerConnection) return;
  ++s.notes;
  WriteLog(s, s.notes > kMaxNotesPerConnection ? "more doubtful messages on this connection: not logged" : text);
}

// ---- The library's thread --------------------------------------------------------

// Connect to one front; -1 when it cannot be reached (or we are stopping).
int Connect(Shared& s, const std::string& address) {
  std::string host;
  int port = 0;
  if (s.stop || !ctpwire::ParseFrontAddress(address, host, port)) return -1;
  return ctpwire::ConnectTcp(host, port, s.wakeFd, std::chrono::duration_cast<std::chrono::milliseconds>(kConnectTimeout));
}

// Handle one line of the front; returns 0 to go on, else the reason to end the
// connection (-1: the front said goodbye with reason `bye`).
int HandleLine(Shared& s, const std::string& line, int& bye) {
  Json::Value m;
  std::string error;
  if (!ctpwire::ParseMessage(line, m, error)) return kReasonBadMessage;
  if (m.isMember(ctpwire::kBye)) {
    bye = m[ctpwire::kBye].isInt() ? m[ctpwire::kBye].asInt() : kReasonReadFailed;
    return -1;
  }
  if (m.isMember(ctpwire::kHello)) {
    const Json::Value& hello = m[ctpwire::kHello];
    if (!hello.isObject()) return kReasonBadMessage;
    s.loginSeq = -1;
    s.notes = 0;
    {
      std::lock_guard guard(s.configLock);
      if (hello["tradingDay"].isString()) s.tradingDay = hello["tradingDay"].asString();
      // A new trading day numbers its private topic afresh; a connection in
      // restart mode is sent the whole day again, as it asked.
      if (s.tradingDay != s.flowDay || s.connectionMode == THOST_TERT_RESTART) s.privateSeq = 0;
      s.flowDay = s.tradingDay;
    }
    {
      std::lock_guard guard(s.sendLock);
      s.queryRate = std::max(0, IntMember(hello, "queryRate"));
      s.maxPending = std::max(0, IntMember(hello, "maxPending"));
      s.ready = true;
    }
    if (auto* spi = s.spi.load()) spi->OnFrontConnected();
    return 0;
  }
  const Json::Value& name = m[ctpwire::kCb];
  if (!name.isString()) return kReasonBadMessage;
  if (m[ctpwire::kLast].isBool() && m[ctpwire::kLast].asBool() && m[ctpwire::kId].isInt()) {
    std::lock_guard guard(s.sendLock);
    auto it = s.pendingQueries.find(m[ctpwire::kId].asInt());
    if (it != s.pendingQueries.end()) s.pendingQueries.erase(it);
  }
  const std::string& cb = name.asString();
  const auto& table = DispatchTable();
  const auto it = table.find(cb);
  if (it == table.end()) {
    // A call-back this library does not know is passed over; whatever
    // number it carries, it moves nothing.
    if (s.unknownNames.size() < kMaxUnknownNames && s.unknownNames.insert(cb).second)
      WriteLog(s, "unknown call-back " + cb + " passed over" +
                      (m[ctpwire::kSeq].isInt64() ? " (it carried private-topic number " +
                                                        std::to_string(m[ctpwire::kSeq].asInt64()) + ")"
                                                  : std::string()));
    return 0;
  }
  if (cb == "OnRspUserLogin" && m[ctpwire::kPrivateSeq].isInt64()) {
    s.loginSeq = std::max<long long>(0, m[ctpwire::kPrivateSeq].asInt64());
    // In quick mode the private topic starts where the login found it.
    if (s.connectionMode == THOST_TERT_QUICK) s.privateSeq = std::max(s.privateSeq, s.loginSeq);
  }
  auto* spi = s.spi.load();
  if (IsPrivateTopicCallBack(cb) && m[ctpwire::kSeq].isInt64()) {
    // A private-topic message of this trading day is passed on once: one whose
    // number is not above the last one seen is a repeat (a resend, a replay
    // the subscription did not ask for) and is dropped.
    const long long seq = m[ctpwire::kSeq].asInt64();
    if (seq <= s.privateSeq) return 0;
    // Without a Spi (unregistered before Release) nobody sees it: the flow
    // stays before it, so a later object resuming the flow is sent it.
    if (!spi) return 0;
    // A number far beyond where the topic stands is none of this day's
    // topic: taken, it would drop every later message as a repeat. The
    // message is passed on (its trade the gateway keeps once by its ids),
    // its number is not taken.
    const long long reference = std::max(s.privateSeq, s.loginSeq);
    if (seq - reference > kMaxPrivateSeqStep)
      Note(s, cb + " numbered " + std::to_string(seq) + ", more than " + std::to_string(kMaxPrivateSeqStep) +
                  " above the private topic's " + std::to_string(reference) + ": its number is not taken");
    else
      s.privateSeq = seq;
  }
  if (spi) it->second(spi, m);
  return 0;
}

// Run one connection until it ends; the reason it ended.
int RunConnection(Shared& s, int fd) {
  Json::Value hello(Json::objectValue);
  hello["api"] = CThostFtdcTraderApi::GetApiVersion();
  s.connectionMode = s.privateMode.load();
  hello["private"] = ResumeName(s.connectionMode);
  hello["public"] = ResumeName(s.publicMode.load());
  {
    std::lock_guard guard(s.configLock);
    hello["privateSeq"] = static_cast<Json::Int64>(s.privateSeq);
    hello["privateDay"] = s.flowDay;
  }
  Json::Value opening;
  opening[ctpwire::kHello] = hello;
  if (!ctpwire::SendAll(fd, ctpwire::FormatMessage(opening))) return kReasonWriteFailed;

  ctpwire::LineBuffer buffer;
  char chunk[16384];
  while (!s.stop) {
    pollfd p[2] = {{fd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return kReasonReadFailed;
    }
    if (s.stop) break;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::lock_guard guard(s.sendLock);
      return s.writeFailed ? kReasonWriteFailed : kReasonReadFailed;
    }
    buffer.Append(chunk, static_cast<std::size_t>(n));
    for (;;) {
      bool tooLong = false;
      auto line = buffer.NextLine(tooLong);
      if (tooLong) return kReasonBadMessage;
      if (!line) break;
      if (line->empty()) continue;
      int bye = 0;
      const int end = HandleLine(s, *line, bye);
      if (end == -1) return bye;
      if (end != 0) return end;
      if (s.stop) return 0;
    }
  }
  return 0;
}

void RunThread(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::size_t next = 0;
  auto retry = std::chrono::duration_cast<Clock::duration>(kFirstRetry);
  while (!s.stop) {
    std::string front;
    {
      std::lock_guard guard(s.configLock);
      if (!s.fronts.empty()) front = s.fronts[next++ % s.fronts.size()];
    }
    const int fd = front.empty() ? -1 : Connect(s, front);
    if (fd < 0) {
      if (!s.Sleep(retry)) break;
      retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
      continue;
    }
    {
      std::lock_guard guard(s.sendLock);
      s.fd = fd;
      s.ready = false;
      s.writeFailed = false;
    }
    const int reason = RunConnection(s, fd);
    ::shutdown(fd, SHUT_RDWR);  // a writer blocked in send() lets go of the lock
    bool wasReady = false;
    {
      std::lock_guard guard(s.sendLock);
      wasReady = s.ready;
      s.ready = false;
      s.fd = -1;
      s.recentQueries.clear();
      s.pendingQueries.clear();
    }
    ::close(fd);
    SaveFlow(s);
    if (s.stop) break;
    if (wasReady) {
      retry = std::chrono::duration_cast<Clock::duration>(kFirstRetry);
      if (auto* spi = s.spi.load()) spi->OnFrontDisconnected(reason);
    }
    if (!s.Sleep(retry)) break;
    retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
  }
  std::lock_guard guard(s.doneLock);
  s.done = true;
  s.doneCv.notify_all();
}

// ---- The API object --------------------------------------------------------------

bool IsQuery(const char* name) {
  return std::strncmp(name, "ReqQry", 6) == 0 || std::strncmp(name, "ReqQuery", 8) == 0;
}

class TraderApi final : public CThostFtdcTraderApi {
 public:
  explicit TraderApi(const char* flowPath) : m_shared(std::make_shared<Shared>()) {
    m_shared->flowPath = flowPath ? flowPath : "";
    LoadFlow(*m_shared);
  }

  void Release() override {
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
    m_thread = std::thread(RunThread, m_shared);
  }

  int Join() override {
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return 0;
    std::unique_lock lock(m_shared->doneLock);
    m_shared->doneCv.wait(lock, [&] { return m_shared->done; });
    return 0;
  }

  const char* GetTradingDay() override {
    thread_local char day[sizeof(TThostFtdcDateType)];
    std::lock_guard guard(m_shared->configLock);
    std::memset(day, 0, sizeof day);
    m_shared->tradingDay.copy(day, sizeof day - 1);
    return day;
  }

  void RegisterFront(char* address) override {
    if (!address) return;
    std::lock_guard guard(m_shared->configLock);
    m_shared->fronts.emplace_back(address);
  }

  void RegisterSpi(CThostFtdcTraderSpi* spi) override { m_shared->spi = spi; }
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE type) override { m_shared->privateMode = type; }
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE type) override { m_shared->publicMode = type; }

  int ReqAuthenticate(CThostFtdcReqAuthenticateField* f, int id) override {
    return Send("ReqAuthenticate", f, id);
  }
  int ReqUserLogin(CThostFtdcReqUserLoginField* f, int id) override {
    return Send("ReqUserLogin", f, id);
  }
  int ReqUserLogout(CThostFtdcUserLogoutField* f, int id) override {
    return Send("ReqUserLogout", f, id);
  }
  int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* f, int id) override {
    return Send("ReqUserPasswordUpdate", f, id);
  }
  int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* f,
                                      int id) override {
    return Send("ReqTradingAccountPasswordUpdate", f, id);
  }
  int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* f, int id) override {
    return Send("ReqSettlementInfoConfirm", f, id);
  }
  int ReqOrderInsert(CThostFtdcInputOrderField* f, int id) override {
    return Send("ReqOrderInsert", f, id);
  }
  int ReqOrderAction(CThostFtdcInputOrderActionField* f, int id) override {
    return Send("ReqOrderAction", f, id);
  }
  int ReqQryOrder(CThostFtdcQryOrderField* f, int id) override { return Send("ReqQryOrder", f, id); }
  int ReqQryTrade(CThostFtdcQryTradeField* f, int id) override { return Send("ReqQryTrade", f, id); }
  int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* f, int id) override {
    return Send("ReqQryInvestorPosition", f, id);
  }
  int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* f, int id) override {
    return Send("ReqQryTradingAccount", f, id);
  }
  int ReqQryInvestor(CThostFtdcQryInvestorField* f, int id) override {
    return Send("ReqQryInvestor", f, id);
  }
  int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* f, int id) override {
    return Send("ReqQryInstrumentMarginRate", f, id);
  }
  int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* f,
                                     int id) override {
    return Send("ReqQryInstrumentCommissionRate", f, id);
  }
  int ReqQryExchangeMarginRate(CThostFtdcQryExchangeMarginRateField* f, int id) override {
    return Send("ReqQryExchangeMarginRate", f, id);
  }
  int ReqQryInstrument(CThostFtdcQryInstrumentField* f, int id) override {
    return Send("ReqQryInstrument", f, id);
  }
  int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* f, int id) override {
    return Send("ReqQrySettlementInfo", f, id);
  }
  int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* f, int id) override {
    return Send("ReqQryInvestorPositionDetail", f, id);
  }
  int ReqQryNotice(CThostFtdcQryNoticeField* f, int id) override {
    return Send("ReqQryNotice", f, id);
  }
  int ReqQryInvestorProductGroupMargin(CThostFtdcQryInvestorProductGroupMarginField* f,
                                       int id) override {
    return Send("ReqQryInvestorProductGroupMargin", f, id);
  }
  int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* f, int id) override {
    return Send("ReqQryTransferSerial", f, id);
  }
  int ReqQryAccountregister(CThostFtdcQryAccountregisterField* f, int id) override {
    return Send("ReqQryAccountregister", f, id);
  }
  int ReqQryContractBank(CThostFtdcQryContractBankField* f, int id) override {
    return Send("ReqQryContractBank", f, id);
  }
  int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* f, int id) override {
    return Send("ReqFromBankToFutureByFuture", f, id);
  }
  int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* f, int id) override {
    return Send("ReqFromFutureToBankByFuture", f, id);
  }
  int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* f, int id) override {
    return Send("ReqQueryBankAccountMoneyByFuture", f, id);
  }

 private:
  ~TraderApi() override = default;

  template <typename T>
  int Send(const char* name, const T* record, int id) {
    if (!record) return -1;
    Json::Value message;
    message[ctpwire::kReq] = name;
    message[ctpwire::kId] = id;
    message[ctpwire::kFields] = Encode(*record);
    const std::string line = ctpwire::FormatMessage(message);
    const bool query = IsQuery(name);

    Shared& s = *m_shared;
    std::lock_guard guard(s.sendLock);
    if (!s.ready || s.fd < 0) return -1;
    const auto now = Clock::now();
    if (query) {
      while (!s.recentQueries.empty() && now - s.recentQueries.front() >= 1s)
        s.recentQueries.pop_front();
      if (s.maxPending > 0 && static_cast<int>(s.pendingQueries.size()) >= s.maxPending) return -2;
      if (s.queryRate > 0 && static_cast<int>(s.recentQueries.size()) >= s.queryRate) return -3;
    }
    if (!ctpwire::SendAll(s.fd, line)) {
      s.writeFailed = true;
      ::shutdown(s.fd, SHUT_RDWR);  // the library's thread sees the end and reconnects
      return -1;
    }
    if (query) {
      s.recentQueries.push_back(now);
      s.pendingQueries.insert(id);
    }
    return 0;
  }

  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
};

}  // namespace
}  // namespace ctpapi

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath) {
  return new ctpapi::TraderApi(pszFlowPath);
}

const char* CThostFtdcTraderApi::GetApiVersion() { return "ctpapi 1.0 (line protocol 1)"; }

extern "C" CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath) {
  return CThostFtdcTraderApi::CreateFtdcTraderApi(pszFlowPath);
}
