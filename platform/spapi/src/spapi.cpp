// The library behind spapi.h: one process-wide state, one thread that
// connects to the front, logs in, reads the front's lines, keeps the account,
// position and order caches and runs the call-backs. Requests are written by
// the caller's thread under the send lock. The line protocol is simfront's
// (servers/simfront/PROTOCOL.md, "Sharp-Point-shaped side").
#include "spapi/spapi.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctpapi/wire.h"
#include "platform/codepage.h"
#include "platform/fixedtext.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 5000ms;
constexpr auto kRetry = 1000ms;
constexpr const char* kRelease = "spapi 1.0 (line protocol 1)";
constexpr const char* kReleaseDate = "2025-06-01";

using plat::FixedText;

std::string Member(const Json::Value& f, const char* key) {
  return f[key].isString() ? f[key].asString() : std::string();
}
double Number(const Json::Value& f, const char* key) { return f[key].isNumeric() ? f[key].asDouble() : 0.0; }
std::int32_t Int(const Json::Value& f, const char* key) { return f[key].isInt() ? f[key].asInt() : 0; }
char Char(const Json::Value& f, const char* key) {
  const std::string s = Member(f, key);
  return s.empty() ? '\0' : s[0];
}

// Texts cross the wire in UTF-8 and sit in the records in GBK.
std::string ToGbk(const std::string& utf8) {
  return plat::ConvertCodePage(utf8, plat::kCodePageUtf8, plat::kCodePageGbk);
}
std::string ToUtf8(const std::string& gbk) {
  return plat::IsValidUtf8(gbk) ? gbk : plat::ConvertCodePage(gbk, plat::kCodePageGbk, plat::kCodePageUtf8);
}

Json::Value EncodeOrder(const SpOrderRecord& o) {
  Json::Value f(Json::objectValue);
  f["Price"] = o.price;
  f["OrderNo"] = o.orderNo;
  f["Qty"] = o.remainingQty;
  f["TradedQty"] = o.tradedQty;
  f["TotalQty"] = o.totalQty;
  f["Options"] = o.options;
  f["AccNo"] = ToUtf8(FixedText(o.account));
  f["ProdCode"] = ToUtf8(FixedText(o.product));
  f["Initiator"] = ToUtf8(FixedText(o.initiator));
  f["Ref"] = ToUtf8(FixedText(o.reference));
  f["Ref2"] = ToUtf8(FixedText(o.reference2));
  f["ClOrderId"] = ToUtf8(FixedText(o.clientOrderId));
  f["BuySell"] = std::string(1, o.buySell ? o.buySell : ' ');
  f["GatewayOption"] = o.gatewayOption;
  return f;
}

void DecodeOrder(const Json::Value& f, SpOrderRecord& o) {
  o = SpOrderRecord{};
  o.price = Number(f, "Price");
  o.orderNo = Int(f, "OrderNo");
  o.remainingQty = Int(f, "Qty");
  o.tradedQty = Int(f, "TradedQty");
  o.totalQty = Int(f, "TotalQty");
  o.timeStamp = Int(f, "TimeStamp");
  o.options = Int(f, "Options");
  plat::FixedCopy(o.account, ToGbk(Member(f, "AccNo")));
  plat::FixedCopy(o.product, ToGbk(Member(f, "ProdCode")));
  plat::FixedCopy(o.initiator, ToGbk(Member(f, "Initiator")));
  plat::FixedCopy(o.reference, ToGbk(Member(f, "Ref")));
  plat::FixedCopy(o.reference2, ToGbk(Member(f, "Ref2")));
  plat::FixedCopy(o.clientOrderId, ToGbk(Member(f, "ClOrderId")));
  o.buySell = Char(f, "BuySell");
  o.status = static_cast<std::uint8_t>(Int(f, "Status"));
  o.gatewayOption = static_cast<std::uint8_t>(Int(f, "GatewayOption"));
}

void DecodeTrade(const Json::Value& f, SpTradeRecord& t) {
  t = SpTradeRecord{};
  t.price = Number(f, "Price");
  t.averagePrice = Number(f, "AvgPrice");
  t.tradeNo = f["TradeNo"].isInt64() ? f["TradeNo"].asInt64() : 0;
  t.orderNo = Int(f, "OrderNo");
  t.qty = Int(f, "Qty");
  t.tradeDate = Int(f, "TradeDate");
  t.tradeTime = Int(f, "TradeTime");
  plat::FixedCopy(t.account, ToGbk(Member(f, "AccNo")));
  plat::FixedCopy(t.product, ToGbk(Member(f, "ProdCode")));
  plat::FixedCopy(t.clientOrderId, ToGbk(Member(f, "ClOrderId")));
  t.buySell = Char(f, "BuySell");
  t.status = static_cast<std::uint8_t>(Int(f, "Status"));
}

void DecodeAccount(const Json::Value& f, SpAccountRecord& a) {
  a = SpAccountRecord{};
  a.netAssetValue = Number(f, "NAV");
  a.buyingPower = Number(f, "BuyingPower");
  a.cashBalance = Number(f, "CashBal");
  a.marginCall = Number(f, "MarginCall");
  a.commodityProfit = Number(f, "CommodityPL");
  a.lockupAmount = Number(f, "LockupAmt");
  a.creditLimit = Number(f, "CreditLimit");
  a.maxMargin = Number(f, "MaxMargin");
  a.tradingLimit = Number(f, "TradingLimit");
  a.initialMargin = Number(f, "IMargin");
  a.maintenanceMargin = Number(f, "MMargin");
  a.totalFee = Number(f, "TotalFee");
  plat::FixedCopy(a.accountName, ToGbk(Member(f, "AccName")));
  plat::FixedCopy(a.baseCurrency, Member(f, "BaseCcy"));
  plat::FixedCopy(a.marginClass, ToGbk(Member(f, "MarginClass")));
  a.tradeClass = static_cast<std::uint8_t>(Int(f, "TradeClass"));
  a.controlLevel = static_cast<std::uint8_t>(Int(f, "CtrlLevel"));
}

void DecodePosition(const Json::Value& f, SpPositionRecord& p) {
  p = SpPositionRecord{};
  p.previousQty = Int(f, "Qty");
  p.longQty = Int(f, "LongQty");
  p.shortQty = Int(f, "ShortQty");
  p.previousAmount = Number(f, "TotalAmt");
  p.longAmount = Number(f, "LongTotalAmt");
  p.shortAmount = Number(f, "ShortTotalAmt");
  p.profit = Number(f, "PL");
  plat::FixedCopy(p.account, ToGbk(Member(f, "AccNo")));
  plat::FixedCopy(p.product, ToGbk(Member(f, "ProdCode")));
  p.buySell = Char(f, "LongShort");
}

// An order that is still on the market.
bool IsWorking(std::uint8_t status) {
  return status == SP_ORDER_WORKING || status == SP_ORDER_PENDING || status == SP_ORDER_PART_TRADED_WORKING;
}

struct CallBacks {
  std::atomic<SpLoginReplyFn> login{nullptr};
  std::atomic<SpConnectingReplyFn> connecting{nullptr};
  std::atomic<SpOrderReportFn> order{nullptr};
  std::atomic<SpOrderRequestFailedFn> orderFailed{nullptr};
  std::atomic<SpOrderBeforeSendReportFn> beforeSend{nullptr};
  std::atomic<SpTradeReportFn> trade{nullptr};
  std::atomic<SpLoadTradeReadyPushFn> tradeReady{nullptr};
  std::atomic<SpBusinessDateReplyFn> businessDate{nullptr};
};

class Library {
 public:
  Library() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Library() { StopThread(); }

  CallBacks callbacks;

  int Initialize() {
    m_initialized = true;
    return 0;
  }

  int Uninitialize() {
    StopThread();
    std::lock_guard guard(m_lock);
    m_initialized = false;
    std::fill(m_password.begin(), m_password.end(), '\0');
    m_password.clear();
    ForgetCaches();
    return 0;
  }

  void SetLoginInfo(std::string host, int port, std::string licence, std::string appId, std::string user,
                    std::string password) {
    std::lock_guard guard(m_lock);
    m_host = std::move(host);
    m_port = port;
    m_licence = std::move(licence);
    m_appId = std::move(appId);
    m_user = std::move(user);
    std::fill(m_password.begin(), m_password.end(), '\0');
    m_password = std::move(password);
  }

  int Login() {
    {
      std::lock_guard guard(m_lock);
      if (!m_initialized || m_host.empty() || m_port <= 0 || m_user.empty()) return -1;
    }
    for (;;) {
      StopThread();
      std::lock_guard guard(m_threadLock);
      if (m_thread.joinable()) continue;  // another login started meanwhile: that one stops too
      const unsigned run = m_run.load();
      // The new thread waits until it is stored: a call-back that logs in again
      // at once then finds it, never a thread still on its way into m_thread.
      m_thread = std::thread([this, run] {
        { std::lock_guard stored(m_threadLock); }
        Run(run);
      });
      return 0;
    }
  }

  int Logout() {
    const bool sent = Send("logout", Json::Value(Json::objectValue));
    StopThread();
    std::lock_guard guard(m_lock);
    ForgetCaches();
    return sent ? 0 : -1;
  }

  int AddOrder(const SpOrderRecord& order) { return Send("addOrder", EncodeOrder(order)) ? 0 : -1; }

  int DeleteOrder(const std::string& account, std::int32_t orderNo, const std::string& product,
                  const std::string& clientOrderId) {
    Json::Value f(Json::objectValue);
    f["AccNo"] = ToUtf8(account);
    f["OrderNo"] = orderNo;
    f["ProdCode"] = ToUtf8(product);
    f["ClOrderId"] = ToUtf8(clientOrderId);
    return Send("deleteOrder", f) ? 0 : -1;
  }

  int GetAccount(SpAccountRecord& out) {
    std::lock_guard guard(m_lock);
    if (!m_hasAccount) return -2;
    out = m_account;
    return 0;
  }

  int PositionCount() {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_positions.size());
  }

  int Positions(SpPositionRecord* out, int capacity) {
    std::lock_guard guard(m_lock);
    const int n = std::min<int>(capacity, static_cast<int>(m_positions.size()));
    std::copy_n(m_positions.begin(), std::max(n, 0), out);
    return std::max(n, 0);
  }

  int OrderCount() {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_orders.size());
  }

  int Orders(SpOrderRecord* out, int capacity) {
    std::lock_guard guard(m_lock);
    int n = 0;
    for (const auto& [no, order] : m_orders) {
      if (n >= capacity) break;
      out[n++] = order;
    }
    return n;
  }

 private:
  void ForgetCaches() {
    m_hasAccount = false;
    m_positions.clear();
    m_orders.clear();
  }

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
  }

  // A login's thread runs until the next login or a stop moves the run on.
  bool Stopped(unsigned run) const { return m_run.load() != run; }

  void StopThread() {
    std::thread running;
    {
      std::lock_guard guard(m_threadLock);
      ++m_run;
      running = std::move(m_thread);
    }
    Wake();
    {
      std::lock_guard guard(m_sendLock);
      if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    if (running.joinable()) {
      if (running.get_id() == std::this_thread::get_id())
        running.detach();  // from a call-back: the thread ends after it
      else
        running.join();
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
  }

  bool Send(const char* request, const Json::Value& fields) {
    Json::Value message;
    message[ctpwire::kReq] = request;
    message[ctpwire::kFields] = fields;
    const std::string line = ctpwire::FormatMessage(message);
    std::lock_guard guard(m_sendLock);
    if (m_fd < 0 || !m_loggedIn) return false;
    return ctpwire::SendAll(m_fd, line);
  }

  // Sleep up to `limit`; false when woken to stop.
  bool Sleep(unsigned run, std::chrono::milliseconds limit) {
    pollfd p{m_wakeFd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(limit.count()));
    return !Stopped(run);
  }

  void ReportConnections(std::int32_t status) {
    if (auto fn = callbacks.connecting.load())
      for (const std::int32_t host : {SP_HOST_TRADE, SP_HOST_PRICE, SP_HOST_INFO}) fn(host, status);
  }

  void Run(unsigned run) {
    while (!Stopped(run)) {
      std::string host;
      int port = 0;
      Json::Value login(Json::objectValue);
      {
        std::lock_guard guard(m_lock);
        host = m_host;
        port = m_port;
        login["Licence"] = m_licence;
        login["AppID"] = m_appId;
        login["UserID"] = m_user;
        login["Password"] = m_password;
      }
      const int fd = ctpwire::ConnectTcp(host, port, m_wakeFd, kConnectTimeout);
      if (fd < 0) {
        if (Stopped(run)) break;
        ReportConnections(SP_CONNECTION_CLOSED);
        if (!Sleep(run, kRetry)) break;
        continue;
      }
      {
        // A stop takes this lock after moving the run on: either it is seen
        // here or it shuts this connection down.
        std::lock_guard guard(m_sendLock);
        if (Stopped(run)) {
          ::close(fd);
          break;
        }
        m_fd = fd;
        m_loggedIn = false;
      }
      Json::Value message;
      message[ctpwire::kReq] = "login";
      message[ctpwire::kFields] = login;
      std::string line = ctpwire::FormatMessage(message);
      const bool sent = ctpwire::SendAll(fd, line);
      std::fill(line.begin(), line.end(), '\0');
      login["Password"] = "";
      const bool again = sent && ReadConnection(run, fd);
      {
        std::lock_guard guard(m_sendLock);
        if (m_fd == fd) {
          m_fd = -1;
          m_loggedIn = false;
        }
      }
      ::close(fd);
      if (Stopped(run)) break;
      ReportConnections(SP_CONNECTION_CLOSED);
      if (!again || !Sleep(run, kRetry)) break;
    }
  }

  // Reads the front's lines until the connection ends; false when it is not
  // to be made again (the front refused the login).
  bool ReadConnection(unsigned run, int fd) {
    ctpwire::LineBuffer buffer;
    char chunk[16384];
    bool refused = false;
    while (!Stopped(run)) {
      pollfd p[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return true;
      }
      if (Stopped(run)) return false;
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return true;
      buffer.Append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        bool tooLong = false;
        auto line = buffer.NextLine(tooLong);
        if (tooLong) return true;
        if (!line) break;
        if (line->empty()) continue;
        Json::Value m;
        std::string error;
        if (!ctpwire::ParseMessage(*line, m, error)) return true;
        if (m.isMember(ctpwire::kBye)) return !refused;
        Handle(m, refused);
        if (Stopped(run)) return false;  // a call-back logged out or in again
      }
    }
    return false;
  }

  void Handle(const Json::Value& m, bool& refused) {
    const std::string cb = Member(m, ctpwire::kCb);
    const Json::Value& f = m[ctpwire::kFields];
    if (cb == "connecting") {
      if (auto fn = callbacks.connecting.load()) fn(Int(f, "HostType"), Int(f, "Status"));
    } else if (cb == "login") {
      const std::int32_t code = Int(f, "Code");
      {
        std::lock_guard guard(m_sendLock);
        m_loggedIn = code == 0;
      }
      refused = code != 0;
      const std::string text = ToGbk(Member(f, "Msg"));
      if (auto fn = callbacks.login.load()) fn(code, text.c_str());
    } else if (cb == "account") {
      std::lock_guard guard(m_lock);
      DecodeAccount(f, m_account);
      m_hasAccount = true;
    } else if (cb == "positions") {
      std::vector<SpPositionRecord> list;
      for (const auto& item : m["list"]) {
        SpPositionRecord p;
        DecodePosition(item, p);
        list.push_back(p);
      }
      std::lock_guard guard(m_lock);
      m_positions = std::move(list);
    } else if (cb == "order" || cb == "orderBeforeSend") {
      SpOrderRecord order;
      DecodeOrder(f, order);
      if (cb == "orderBeforeSend") {
        if (auto fn = callbacks.beforeSend.load()) fn(&order);
        return;
      }
      {
        std::lock_guard guard(m_lock);
        if (IsWorking(order.status))
          m_orders[order.orderNo] = order;
        else
          m_orders.erase(order.orderNo);
      }
      if (auto fn = callbacks.order.load()) fn(Int(m, "rec"), &order);
    } else if (cb == "orderFailed") {
      SpOrderRecord order;
      DecodeOrder(f, order);
      const std::string text = ToGbk(Member(m, "Msg"));
      if (auto fn = callbacks.orderFailed.load()) fn(Int(m, "Action"), &order, Int(m, "Code"), text.c_str());
    } else if (cb == "trade" || cb == "tradeReady") {
      SpTradeRecord trade;
      DecodeTrade(f, trade);
      if (cb == "trade") {
        if (auto fn = callbacks.trade.load()) fn(Int(m, "rec"), &trade);
      } else if (auto fn = callbacks.tradeReady.load()) {
        fn(Int(m, "rec"), &trade);
      }
    } else if (cb == "businessDate") {
      if (auto fn = callbacks.businessDate.load()) fn(Int(f, "Date"));
    }
  }

  const int m_wakeFd;
  std::atomic<unsigned> m_run{0};
  std::mutex m_threadLock;  // m_thread and the run counter's step, never held while joining
  std::thread m_thread;

  std::mutex m_lock;  // login info and caches
  bool m_initialized = false;
  std::string m_host, m_licence, m_appId, m_user, m_password;
  int m_port = 0;
  bool m_hasAccount = false;
  SpAccountRecord m_account{};
  std::vector<SpPositionRecord> m_positions;
  std::map<std::int32_t, SpOrderRecord> m_orders;  // working orders by order number

  std::mutex m_sendLock;
  int m_fd = -1;
  bool m_loggedIn = false;
};

Library& Lib() {
  static Library library;
  return library;
}

std::string Arg(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

void SPAPI_RegisterLoginReply(SpLoginReplyFn fn) { Lib().callbacks.login = fn; }
void SPAPI_RegisterConnectingReply(SpConnectingReplyFn fn) { Lib().callbacks.connecting = fn; }
void SPAPI_RegisterOrderReport(SpOrderReportFn fn) { Lib().callbacks.order = fn; }
void SPAPI_RegisterOrderRequestFailed(SpOrderRequestFailedFn fn) { Lib().callbacks.orderFailed = fn; }
void SPAPI_RegisterOrderBeforeSendReport(SpOrderBeforeSendReportFn fn) { Lib().callbacks.beforeSend = fn; }
void SPAPI_RegisterTradeReport(SpTradeReportFn fn) { Lib().callbacks.trade = fn; }
void SPAPI_RegisterLoadTradeReadyPush(SpLoadTradeReadyPushFn fn) { Lib().callbacks.tradeReady = fn; }
void SPAPI_RegisterBusinessDateReply(SpBusinessDateReplyFn fn) { Lib().callbacks.businessDate = fn; }

int SPAPI_Initialize() { return Lib().Initialize(); }
int SPAPI_Uninitialize(const char*) { return Lib().Uninitialize(); }
void SPAPI_SetLanguageId(int) {}

int SPAPI_GetDllVersion(char* release, int releaseSize, char* date, int dateSize) {
  if (!release || !date || releaseSize <= 0 || dateSize <= 0) return -1;
  std::snprintf(release, static_cast<std::size_t>(releaseSize), "%s", kRelease);
  std::snprintf(date, static_cast<std::size_t>(dateSize), "%s", kReleaseDate);
  return 0;
}

void SPAPI_SetLoginInfo(const char* host, int port, const char* licence, const char* appId, const char* userId,
                        const char* password) {
  Lib().SetLoginInfo(Arg(host), port, Arg(licence), Arg(appId), Arg(userId), Arg(password));
}

int SPAPI_Login() { return Lib().Login(); }
int SPAPI_Logout(const char*) { return Lib().Logout(); }

int SPAPI_AddOrder(SpOrderRecord* order) { return order ? Lib().AddOrder(*order) : -1; }

int SPAPI_DeleteOrderBy(const char*, const char* account, std::int32_t orderNo, const char* product,
                        const char* clientOrderId) {
  return Lib().DeleteOrder(Arg(account), orderNo, Arg(product), Arg(clientOrderId));
}

int SPAPI_GetAccInfo(const char*, SpAccountRecord* out) { return out ? Lib().GetAccount(*out) : -1; }
int SPAPI_GetPosCount(const char*) { return Lib().PositionCount(); }
int SPAPI_GetAllPosByArray(const char*, SpPositionRecord* out, int capacity) {
  return out && capacity > 0 ? Lib().Positions(out, capacity) : 0;
}
int SPAPI_GetOrderCount(const char*, const char*) { return Lib().OrderCount(); }
int SPAPI_GetOrdersByArray(const char*, const char*, SpOrderRecord* out, int capacity) {
  return out && capacity > 0 ? Lib().Orders(out, capacity) : 0;
}

}  // extern "C"
