// ctpprobe: log in to a CTP-shaped front and, with --order, place one limit
// order; every call-back is printed as one line "OnName Field=value ...".
//
//   ctpprobe --front tcp://127.0.0.1:41205 --broker 9999 --user u1 --password x
//            --order rb2505,3,1,3500
//
// The order is "code,direction,volume,price" with the suite's direction codes
// (1 open short, 2 close short, 3 open long, 4 close long).
// Exit status: 0 the login (and the order, filled) went through; 1 the front
// refused something or the order ended unfilled; 2 usage; 3 time-out.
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
#include "platform/cli.h"
#include "platform/codepage.h"
#include "platform/timezone.h"

namespace {

struct OrderSpec {
  std::string code;
  int direction = 0;
  int volume = 0;
  double price = 0;
};

std::optional<OrderSpec> ParseOrder(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  if (parts.size() != 4 || parts[0].empty()) return std::nullopt;
  OrderSpec spec;
  spec.code = parts[0];
  auto whole = [](const std::string& s, auto& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  };
  if (!whole(parts[1], spec.direction) || spec.direction < 1 || spec.direction > 4) return std::nullopt;
  if (!whole(parts[2], spec.volume) || spec.volume <= 0) return std::nullopt;
  if (!whole(parts[3], spec.price) || !(spec.price > 0)) return std::nullopt;
  return spec;
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& value) {
  std::memset(field, 0, N);
  value.copy(field, N - 1);
}

std::string Text(const char* gbk) {
  return plat::ConvertCodePage(gbk, plat::kCodePageGbk, plat::kCodePageUtf8);
}

std::string Number(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string Code(char c) { return c ? std::string(1, c) : std::string(); }

class Probe final : public CThostFtdcTraderSpi {
 public:
  struct Options {
    std::string broker, user, password, appId, authCode, productInfo;
    std::optional<OrderSpec> order;
    char closeOffset = THOST_FTDC_OF_Close;
  };

  Probe(CThostFtdcTraderApi* api, Options options) : m_api(api), m_options(std::move(options)) {}

  // 0, 1 or 3 as the program's exit status.
  int Wait(std::chrono::seconds limit) {
    std::unique_lock lock(m_lock);
    if (!m_done.wait_for(lock, limit, [&] { return m_result.has_value(); })) return 3;
    return *m_result;
  }

  void OnFrontConnected() override {
    Print("OnFrontConnected");
    CThostFtdcReqAuthenticateField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.UserID, m_options.user);
    Put(req.UserProductInfo, m_options.productInfo);
    Put(req.AuthCode, m_options.authCode);
    Put(req.AppID, m_options.appId);
    if (m_api->ReqAuthenticate(&req, ++m_requestId) != 0) Finish(1, "ReqAuthenticate not sent");
  }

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
    m_nextOrderRef = std::atoi(login->MaxOrderRef) + 1;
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
    const OrderSpec& o = *m_options.order;
    CThostFtdcInputOrderField req{};
    Put(req.BrokerID, m_options.broker);
    Put(req.InvestorID, m_options.user);
    Put(req.UserID, m_options.user);
    Put(req.InstrumentID, o.code);
    Put(req.OrderRef, std::to_string(m_nextOrderRef));
    req.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    req.Direction = (o.direction == 2 || o.direction == 3) ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell;
    req.CombOffsetFlag[0] = (o.direction == 1 || o.direction == 3) ? THOST_FTDC_OF_Open
                                                                    : m_options.closeOffset;
    req.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    req.LimitPrice = o.price;
    req.VolumeTotalOriginal = o.volume;
    req.TimeCondition = THOST_FTDC_TC_GFD;
    req.VolumeCondition = THOST_FTDC_VC_AV;
    req.MinVolume = 1;
    req.ContingentCondition = THOST_FTDC_CC_Immediately;
    req.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    if (m_api->ReqOrderInsert(&req, ++m_requestId) != 0) Finish(1, "ReqOrderInsert not sent");
  }

  void OnRspOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info, int,
                        bool) override {
    Print("OnRspOrderInsert" + Info(info) + (order ? std::string(" OrderRef=") + order->OrderRef : ""));
    Finish(1);
  }

  void OnErrRtnOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info) override {
    Print("OnErrRtnOrderInsert" + Info(info) +
          (order ? std::string(" OrderRef=") + order->OrderRef : ""));
  }

  void OnRtnOrder(CThostFtdcOrderField* o) override {
    Print(std::string("OnRtnOrder OrderRef=") + o->OrderRef + " OrderSysID=" + o->OrderSysID +
          " OrderStatus=" + Code(o->OrderStatus) + " OrderSubmitStatus=" + Code(o->OrderSubmitStatus) +
          " VolumeTraded=" + std::to_string(o->VolumeTraded) +
          " VolumeTotal=" + std::to_string(o->VolumeTotal) + " StatusMsg=" + Text(o->StatusMsg));
    if (!Mine(o->OrderRef)) return;
    m_orderTraded = o->VolumeTraded;
    m_orderStatus = o->OrderStatus;
    CheckOrderDone();
  }

  void OnRtnTrade(CThostFtdcTradeField* t) override {
    Print(std::string("OnRtnTrade OrderRef=") + t->OrderRef + " TradeID=" + t->TradeID +
          " Direction=" + Code(t->Direction) + " OffsetFlag=" + Code(t->OffsetFlag) +
          " Price=" + Number(t->Price) + " Volume=" + std::to_string(t->Volume));
    if (!Mine(t->OrderRef)) return;
    m_tradedLots += t->Volume;
    CheckOrderDone();
  }

  void OnRspError(CThostFtdcRspInfoField* info, int, bool) override {
    Print("OnRspError" + Info(info));
    Finish(1);
  }

 private:
  static std::string Info(const CThostFtdcRspInfoField* info) {
    if (!info) return "";
    return " ErrorID=" + std::to_string(info->ErrorID) + " ErrorMsg=" + Text(info->ErrorMsg);
  }
  static bool Failed(const CThostFtdcRspInfoField* info) { return info && info->ErrorID != 0; }

  bool Mine(const char* orderRef) const {
    return m_options.order && std::atoi(orderRef) == m_nextOrderRef;
  }

  void CheckOrderDone() {
    const int wanted = m_options.order->volume;
    if (m_orderStatus == THOST_FTDC_OST_AllTraded && m_tradedLots >= wanted) Finish(0);
    if (m_orderStatus == THOST_FTDC_OST_Canceled) Finish(1);
  }

  void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void Finish(int result, const std::string& why = "") {
    if (!why.empty()) std::fprintf(stderr, "ctpprobe: %s\n", why.c_str());
    std::lock_guard guard(m_lock);
    if (!m_result) m_result = result;
    m_done.notify_all();
  }

  CThostFtdcTraderApi* m_api;
  Options m_options;
  int m_requestId = 0;
  int m_nextOrderRef = 1;
  int m_orderTraded = 0;
  char m_orderStatus = 0;
  int m_tradedLots = 0;
  std::mutex m_lock;
  std::condition_variable m_done;
  std::optional<int> m_result;
};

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
  if (!::mkdtemp(flow.data())) {
    std::perror("ctpprobe: mkdtemp");
    return 1;
  }
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi((flow + "/").c_str());
  Probe probe(api, options);
  std::fill(options.password.begin(), options.password.end(), '\0');
  std::fill(options.authCode.begin(), options.authCode.end(), '\0');
  api->RegisterSpi(&probe);
  api->SubscribePrivateTopic(THOST_TERT_QUICK);
  api->SubscribePublicTopic(THOST_TERT_QUICK);
  api->RegisterFront(front.data());
  api->Init();
  const int result = probe.Wait(std::chrono::seconds(timeout));
  api->RegisterSpi(nullptr);
  api->Release();
  std::error_code ec;
  fs::remove_all(flow, ec);
  if (result == 3) std::fprintf(stderr, "ctpprobe: no answer within %d s\n", timeout);
  return result;
}
