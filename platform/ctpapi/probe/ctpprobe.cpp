// ctpprobe: log in to a CTP-shaped front and, with --order, place one limit
// order; every call-back is printed as one line "OnName Field=value ...".
//
//   ctpprobe --front tcp://127.0.0.1:41205 --broker 9999 --user u1 --password x
//            --order rb2505,3,1,3500
//
// The order is "code,direction,volume,price" with the suite's direction codes
// (1 open short, 2 close short, 3 open long, 4 close long). It is placed once
// per run, after the first login: when the connection breaks, the library
// reconnects, the probe logs in again and follows the same order (the private
// topic resumes, so its states and trades made meanwhile arrive).
// Exit status: 0 the login (and the order, filled) went through; 1 the front
// refused something, the order ended unfilled or nothing listens at the front's
// address ("connection refused"); 2 usage; 3 time-out.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ctpapi/trader_api.h"
#include "ctpapi/wire.h"
#include "platform/cli.h"
#include "platform/codepage.h"
#include "platform/timezone.h"

namespace {

// An order as read from the --order text. ParseOrder returns one only after checking it, so the
// zero defaults never reach the front: direction is 1 to 4, volume and price are above zero and
// the code is not empty.
struct OrderSpec {
  std::string code;
  int direction = 0;
  int volume = 0;
  double price = 0;
};

// Splits at the commas and refuses the text as a whole if one part fails. "rb2505,3,1,3500" gives
// code rb2505, direction 3, volume 1, price 3500; three parts, or an empty code, give nullopt.
std::optional<OrderSpec> ParseOrder(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  if (parts.size() != 4 || parts[0].empty()) return std::nullopt;
  OrderSpec spec;
  spec.code = parts[0];
  // One lambda serves int and double. from_chars stops at the first character it cannot use, so
  // the end pointer is compared too: "3x" reads as 3 but is refused.
  auto whole = [](const std::string& s, auto& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  };
  if (!whole(parts[1], spec.direction) || spec.direction < 1 || spec.direction > 4) return std::nullopt;
  if (!whole(parts[2], spec.volume) || spec.volume <= 0) return std::nullopt;
  // Written as a negation so that NaN, which compares false with everything, is refused as well.
  if (!whole(parts[3], spec.price) || !(spec.price > 0)) return std::nullopt;
  return spec;
}

// Fills a fixed-size character field of a request. copy writes no terminator, so the memset
// supplies it and at least one zero byte stays at the end; a longer value is cut to N - 1
// characters without notice.
template <std::size_t N>
void Put(char (&field)[N], const std::string& value) {
  std::memset(field, 0, N);
  value.copy(field, N - 1);
}

// The front's message texts are GBK; the output lines are UTF-8.
std::string Text(const char* gbk) {
  return plat::ConvertCodePage(gbk, plat::kCodePageGbk, plat::kCodePageUtf8);
}

// to_chars without a precision writes the shortest text that reads back as the same double,
// independent of the locale: 3500.0 becomes "3500".
std::string Number(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// A flag that is not set is a zero byte. It becomes an empty string, because a zero byte inside
// the line would end the "%s" output in Print early.
std::string Code(char c) { return c ? std::string(1, c) : std::string(); }

// The call-backs form a chain: connect, authenticate, log in, confirm the settlement, place the
// order, then follow its states and trades. Each step sends the next request from inside the
// answer to the last. The first Finish sets the exit status, for which main blocks in Wait. After
// a reconnection the chain runs again from the start, so each step must bear repetition.
class Probe final : public CThostFtdcTraderSpi {
 public:
  struct Options {
    std::string broker, user, password, appId, authCode, productInfo;
    std::optional<OrderSpec> order;
    char closeOffset = THOST_FTDC_OF_Close;
  };

  // Keeps its own copy of the options, since every reconnection authenticates and logs in again
  // with them. The api pointer is only borrowed; main releases it.
  Probe(CThostFtdcTraderApi* api, Options options) : m_api(api), m_options(std::move(options)) {}

  // 0, 1 or 3 as the program's exit status.
  int Wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_lock);
    // The predicate is tested before sleeping, so a result set before this call is not missed. On
    // time-out 3 is returned but not stored in m_result.
    if (!m_done.wait_until(lock, deadline, [&] { return m_result.has_value(); })) return 3;
    return *m_result;
  }

  // True once the front answered a connection, waiting up to `limit` for it.
  bool WaitConnected(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_lock);
    // A result also ends the wait, but the return value still depends on m_connected alone. That
    // flag is not reset by a disconnection.
    return m_done.wait_for(lock, limit, [&] { return m_connected || m_result.has_value(); }) && m_connected;
  }

  // Starts the chain, on the first connection and on each later one. The lock is released before
  // the request because Finish takes the same non-recursive mutex.
  void OnFrontConnected() override {
    Print("OnFrontConnected");
    {
      std::lock_guard guard(m_lock);
      m_connected = true;
    }
    m_done.notify_all();
    CThostFtdcReqAuthenticateField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.UserID, m_options.user);
    Put(req.UserProductInfo, m_options.productInfo);
    Put(req.AuthCode, m_options.authCode);
    Put(req.AppID, m_options.appId);
    if (m_api->ReqAuthenticate(&req, ++m_requestId) != 0) Finish(1, "ReqAuthenticate not sent");
  }

  // A break does not end the run: m_result stays as it is, and Wait goes on until the chain
  // completes after a reconnection or the deadline passes.
  void OnFrontDisconnected(int reason) override {
    Print("OnFrontDisconnected nReason=" + std::to_string(reason));
  }

  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int,
                         bool last) override {
    Print("OnRspAuthenticate" + Info(info));
    if (!last) return;
    if (Failed(info)) return Finish(1);
    CThostFtdcReqUserLoginField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.UserID, m_options.user);
    Put(req.Password, m_options.password);
    Put(req.UserProductInfo, m_options.productInfo);
    const int sent = m_api->ReqUserLogin(&req, ++m_requestId);
    // Clears the password in the request on the stack once the call has returned, before either
    // outcome is handled.
    std::memset(req.Password, 0, sizeof req.Password);
    if (sent != 0) Finish(1, "ReqUserLogin not sent");
  }

  void OnRspUserLogin(CThostFtdcRspUserLoginField* login, CThostFtdcRspInfoField* info, int,
                      bool last) override {
    std::string line = "OnRspUserLogin" + Info(info);
    if (login)
      line += " FrontID=" + std::to_string(login->FrontID) +
              " SessionID=" + std::to_string(login->SessionID) +
              " MaxOrderRef=" + login->MaxOrderRef + " TradingDay=" + login->TradingDay;
    Print(line);
    if (!last) return;
    if (Failed(info) || !login) return Finish(1);
    // A login after the order went out must not replace its identity: MineOrder compares the
    // reference, front and session of the login that placed it. A login repeated before that point
    // does take new values.
    if (!m_orderSent) {
      // The order's reference comes from the login that places it.
      const long long next = std::strtoll(login->MaxOrderRef, nullptr, 10) + 1;
      // MaxOrderRef "41" gives 42, and an empty one gives 1. "999999999999" would give 13 digits,
      // which Put would cut to a different reference, so the run ends here instead.
      if (next <= 0 || next > kLargestOrderRef) return Finish(1, std::string("MaxOrderRef ") + login->MaxOrderRef +
                                                                 " leaves no order reference");
      m_orderRef = next;
      m_orderFront = login->FrontID;
      m_orderSession = login->SessionID;
      // Reconnections take the private topic up where this connection leaves it.
      m_api->SubscribePrivateTopic(THOST_TERT_RESUME);
    }
    // CTP fronts want the settlement statement confirmed before they take orders, so this step
    // stands between login and order.
    CThostFtdcSettlementInfoConfirmField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.InvestorID, m_options.user);
    if (m_api->ReqSettlementInfoConfirm(&req, ++m_requestId) != 0)
      Finish(1, "ReqSettlementInfoConfirm not sent");
  }

  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*,
                                  CThostFtdcRspInfoField* info, int, bool last) override {
    Print("OnRspSettlementInfoConfirm" + Info(info));
    if (!last) return;
    if (Failed(info)) return Finish(1);
    if (!m_options.order) return Finish(0);
    if (m_orderSent) return;  // a relogin: the order is out already
    // Set before the send, so a send that fails is not repeated after a reconnection. It also
    // opens MineOrder and MineTrade, which match nothing until then.
    m_orderSent = true;
    const OrderSpec& o = *m_options.order;
    CThostFtdcInputOrderField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.InvestorID, m_options.user);
    Put(req.UserID, m_options.user);
    Put(req.InstrumentID, o.code);
    Put(req.OrderRef, std::to_string(m_orderRef));
    req.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    // Closing a short position is a buy and closing a long one a sell: 1 is sell/open, 2
    // buy/close, 3 buy/open, 4 sell/close. --close affects only 2 and 4.
    req.Direction = (o.direction == 2 || o.direction == 3) ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell;
    req.CombOffsetFlag[0] = (o.direction == 1 || o.direction == 3) ? THOST_FTDC_OF_Open
                                                                    : m_options.closeOffset;
    req.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    req.LimitPrice = o.price;
    req.VolumeTotalOriginal = o.volume;
    // Good for the day and any volume: the order may fill in parts or rest in the book. If it is
    // still resting at the deadline, the run ends with 3 and no cancel is sent.
    req.TimeCondition = THOST_FTDC_TC_GFD;
    req.VolumeCondition = THOST_FTDC_VC_AV;
    req.MinVolume = 1;
    req.ContingentCondition = THOST_FTDC_CC_Immediately;
    req.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    if (m_api->ReqOrderInsert(&req, ++m_requestId) != 0) Finish(1, "ReqOrderInsert not sent");
  }

  // Handled as a refusal whatever the error field holds, so a call ends the run with 1.
  void OnRspOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info, int,
                        bool) override {
    Print("OnRspOrderInsert" + Info(info) + (order ? std::string(" OrderRef=") + order->OrderRef : ""));
    Finish(1);
  }

  // Only printed; the exit status is left to OnRspOrderInsert and the order's states.
  void OnErrRtnOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info) override {
    Print("OnErrRtnOrderInsert" + Info(info) +
          (order ? std::string(" OrderRef=") + order->OrderRef : ""));
  }

  // Prints the states of every order that arrives, but only the probe's own go on to change its
  // state.
  void OnRtnOrder(CThostFtdcOrderField* o) override {
    Print(std::string("OnRtnOrder OrderRef=") + o->OrderRef + " OrderSysID=" + o->OrderSysID +
          " OrderStatus=" + Code(o->OrderStatus) + " OrderSubmitStatus=" + Code(o->OrderSubmitStatus) +
          " VolumeTraded=" + std::to_string(o->VolumeTraded) +
          " VolumeTotal=" + std::to_string(o->VolumeTotal) + " StatusMsg=" + Text(o->StatusMsg));
    if (!MineOrder(*o)) return;
    // Early states can come without an exchange number. An empty one must not overwrite a number
    // already known, since MineTrade matches by it.
    if (o->OrderSysID[0]) m_orderSysId = o->OrderSysID;
    m_orderStatus = o->OrderStatus;
    CheckOrderDone();
  }

  void OnRtnTrade(CThostFtdcTradeField* t) override {
    Print(std::string("OnRtnTrade OrderRef=") + t->OrderRef + " TradeID=" + t->TradeID +
          " Direction=" + Code(t->Direction) + " OffsetFlag=" + Code(t->OffsetFlag) +
          " Price=" + Number(t->Price) + " Volume=" + std::to_string(t->Volume));
    if (!MineTrade(*t)) return;
    m_tradedLots += t->Volume;
    CheckOrderDone();
  }

  void OnRspError(CThostFtdcRspInfoField* info, int, bool) override {
    Print("OnRspError" + Info(info));
    Finish(1);
  }

 private:
  // Begins with a blank so it can be appended directly to the call-back's name; without an info
  // structure it adds nothing.
  static std::string Info(const CThostFtdcRspInfoField* info) {
    if (!info) return "";
    return " ErrorID=" + std::to_string(info->ErrorID) + " ErrorMsg=" + Text(info->ErrorMsg);
  }
  // A null info counts as success, just like ErrorID 0.
  static bool Failed(const CThostFtdcRspInfoField* info) { return info && info->ErrorID != 0; }

  // The probe's order: its reference in the session that placed it.
  bool MineOrder(const CThostFtdcOrderField& o) const {
    // Compared as numbers because strtoll skips leading blanks, so a padded reference still
    // matches. Front and session are needed since another session may use the same reference.
    return m_orderSent && std::strtoll(o.OrderRef, nullptr, 10) == m_orderRef && o.FrontID == m_orderFront &&
           o.SessionID == m_orderSession;
  }
  // A trade of it: by its exchange order number once known, else by its reference.
  bool MineTrade(const CThostFtdcTradeField& t) const {
    // Trade records carry no front or session, so MineOrder's full test is not possible here.
    if (!m_orderSent) return false;
    if (!m_orderSysId.empty()) return m_orderSysId == t.OrderSysID;
    return std::strtoll(t.OrderRef, nullptr, 10) == m_orderRef;
  }

  // Called after every own state and trade because the two arrive separately. For 3 lots,
  // AllTraded with only 2 counted keeps waiting; the trade that brings the count to 3 finishes
  // with 0. A cancellation gives 1 even after a partial fill. Dereferencing the order is valid
  // because m_orderSent, required by both callers, is set only when there is one.
  void CheckOrderDone() {
    const int wanted = m_options.order->volume;
    if (m_orderStatus == THOST_FTDC_OST_AllTraded && m_tradedLots >= wanted) Finish(0);
    if (m_orderStatus == THOST_FTDC_OST_Canceled) Finish(1);
  }

  void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed line by line so that a reader on a pipe sees each call-back as it happens.
    std::fflush(stdout);
  }

  // The first result stands and later calls leave it unchanged, though their message is still
  // printed. The caller must not hold m_lock.
  void Finish(int result, const std::string& why = "") {
    if (!why.empty()) std::fprintf(stderr, "ctpprobe: %s\n", why.c_str());
    std::lock_guard guard(m_lock);
    if (!m_result) m_result = result;
    m_done.notify_all();
  }

  // The largest reference the 12 characters of the OrderRef field hold.
  static constexpr long long kLargestOrderRef = 999999999999LL;

  CThostFtdcTraderApi* m_api;
  Options m_options;
  int m_requestId = 0;
  bool m_orderSent = false;  // library thread only, like the order's identity below
  long long m_orderRef = 0;
  int m_orderFront = 0;
  int m_orderSession = 0;
  std::string m_orderSysId;
  char m_orderStatus = 0;
  int m_tradedLots = 0;
  // Guards m_result and m_connected, the two members through which the library's thread informs
  // the main thread.
  std::mutex m_lock;
  std::condition_variable m_done;
  std::optional<int> m_result;
  bool m_connected = false;  // under m_lock
};

// Whether anything listens at the front address: 0, or the errno of a direct
// connection attempt (ECONNREFUSED: nothing listens there).
int Reach(const std::string& front) {
  std::string host;
  int port = 0;
  if (!ctpwire::ParseFrontAddress(front, host, port)) return EINVAL;
  const int fd = ctpwire::ConnectTcp(host, port, -1, std::chrono::seconds(2));
  // errno is read at once, before another call can change it. Main acts only on ECONNREFUSED; any
  // other value, including EINVAL for an unreadable address, leads to the normal wait.
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);

  CLI::App app{"Log in to a CTP-shaped front and optionally place one order, printing every call-back.",
               "ctpprobe"};
  plat::SetUpCommandLine(app);
  std::string front, orderText, closeMode = "close";
  Probe::Options options;
  int timeout = 10;
  app.add_option("--front", front, "front address, tcp://host:port")->required();
  app.add_option("--broker", options.broker, "broker id")->required();
  app.add_option("--user", options.user, "investor / user id")->required();
  app.add_option("--password", options.password, "login password (never printed)")->required();
  app.add_option("--app-id", options.appId, "application id for the client authentication");
  app.add_option("--auth-code", options.authCode, "authentication code (never printed)");
  app.add_option("--product-info", options.productInfo, "client product information");
  app.add_option("--order", orderText,
                 "code,direction,volume,price (direction: 1 open short, 2 close short, "
                 "3 open long, 4 close long)");
  app.add_option("--close", closeMode, "offset of a closing order: close, today, yesterday")
      ->check(CLI::IsMember({"close", "today", "yesterday"}))
      ->capture_default_str();
  app.add_option("--timeout", timeout, "seconds to wait for the whole chain")
      ->check(plat::WholeNumber(1))
      ->capture_default_str();
  app.footer("Exit status: 0 the login (and the order, filled) went through; 1 the front refused\n"
             "something or the order ended unfilled; 2 misuse; 3 time-out.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  // An empty text counts as no order, and the run then ends after the settlement confirmation.
  if (!orderText.empty()) {
    options.order = ParseOrder(orderText);
    if (!options.order) {
      std::fprintf(stderr, "ctpprobe: --order: cannot read \"%s\" (code,direction 1-4,volume,price)\n",
                   orderText.c_str());
      return 2;
    }
  }
  options.closeOffset = closeMode == "today"       ? THOST_FTDC_OF_CloseToday
                        : closeMode == "yesterday" ? THOST_FTDC_OF_CloseYesterday
                                                   : THOST_FTDC_OF_Close;

  // A private flow folder for this run, removed at the end.
  namespace fs = std::filesystem;
  std::string flow = (fs::temp_directory_path() / "ctpprobe-XXXXXX").string();
  // mkdtemp replaces the X characters in place, hence the writable data().
  if (!::mkdtemp(flow.data())) {
    std::perror("ctpprobe: mkdtemp");
    return 1;
  }
  // The library puts this path in front of its file names, so the closing slash keeps the files
  // inside the folder.
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi((flow + "/").c_str());
  Probe probe(api, options);
  // Must come after the Probe is constructed, which copies these values; cleared earlier, the
  // login would send zero bytes.
  std::fill(options.password.begin(), options.password.end(), '\0');
  std::fill(options.authCode.begin(), options.authCode.end(), '\0');
  api->RegisterSpi(&probe);
  // QUICK delivers only what follows the login, so earlier orders and trades of the account are
  // not replayed. The login handler later switches the private topic to RESUME.
  api->SubscribePrivateTopic(THOST_TERT_QUICK);
  api->SubscribePublicTopic(THOST_TERT_QUICK);
  api->RegisterFront(front.data());
  // Fixed before Init and absolute, so connecting and the first look below count towards the
  // time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  api->Init();
  int result = 0;
  // A front that does not answer at once may not be there at all: say so
  // rather than wait out the time.
  const auto limit = std::chrono::seconds(timeout);
  const auto firstLook = std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(1));
  // Reach runs only if no connection came within the first look, at most one second. A front that
  // is merely slow is not refused there and still gets the remaining time.
  if (!probe.WaitConnected(firstLook) && Reach(front) == ECONNREFUSED) {
    std::fprintf(stderr, "ctpprobe: %s: connection refused (nothing listens there)\n", front.c_str());
    result = 1;
  } else {
    result = probe.Wait(deadline);
  }
  // Detached before Release so that no further call-back is directed at probe, a local of main.
  // The folder goes last, after the library has let go of its files.
  api->RegisterSpi(nullptr);
  api->Release();
  std::error_code ec;
  // The error_code overload does not throw, and a folder that cannot be removed leaves the exit
  // status unchanged.
  fs::remove_all(flow, ec);
  if (result == 3) std::fprintf(stderr, "ctpprobe: no answer within %d s\n", timeout);
  return result;
}
