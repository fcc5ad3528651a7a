// libbrokerlink.so's order entry against simfront on loopback, beside a plain
// C++ client of the same CTP-shaped interface in the same run: an order from
// SendOrder to its accepted state read through GetOrderData (the host's
// way of seeing it), alternating order by order with the plain client's
// ReqOrderInsert to its first OnRtnOrder with an OrderSysID. Each order rests
// (a buy far below the market) and is cancelled before the next, untimed;
// a first order of each, untimed, warms them up.
// Then the engine's SendOrder against a gateway that does nothing: calls/s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/base_ctp_trade.h"
#include "plain_client.h"
#include "platform/installdir.h"
#include "testing/simfront.h"

namespace {

namespace bl = BrokerlinkApi;
using Clock = std::chrono::steady_clock;

constexpr const char* kCode = "rb2505";
constexpr double kRestingPrice = 3300;
constexpr int kOrders = 2000;

const char* const kAccounts = R"({"accounts":[
  {"broker":"9999","user":"benchlib","password":"l","preBalance":100000000},
  {"broker":"9999","user":"benchplain","password":"p","preBalance":100000000}]})";

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// Polls as a host program would, giving the processor up between looks (a
// spin that never yields keeps the engine lock from the trade-data thread).
template <class F>
bool Poll(F done, std::chrono::seconds limit) {
  for (const auto until = Clock::now() + limit; Clock::now() < until;) {
    if (done()) return true;
    std::this_thread::yield();
  }
  return done();
}

// The library's working orders; the report number of a new one.
bool NewWorkingOrder(std::string& reportNo) {
  std::vector<bl::FutureOrderype> list;
  bl::GetOrderData(list);
  if (list.empty()) return false;
  reportNo = list.front().strReportNo;
  return true;
}

void BM_SendOrderToAccepted(benchmark::State& state) {
  suitetest::SimFront front(suitetest::SimFront::Options{{}, {{"accounts.json", kAccounts}}, 0, {}});
  // The library trades at any hour here, as simfront does.
  const std::string config = front.dataDir() + "/../brokerlink-bench.json";
  std::ofstream(config) << R"({"TradingHours":[["000000","235959"]]})";
  ::setenv("BROKERLINK_CONFIG", config.c_str(), 1);
  const std::string work = "bench-brokerlink-" + std::to_string(::getpid()) + "/";
  if (!bl::InitTradeApi(work)) return state.SkipWithError("InitTradeApi failed");
  bl::TradeLoginType login;
  login.strFront = front.front();
  login.strBrokerId = "9999";
  login.strUserId = "benchlib";
  login.strPassword = "l";
  if (!bl::LoginCtp(login) ||
      !Poll([] { return bl::GetLoginStatus() == bl::RESPONSE_READY; }, std::chrono::seconds(60))) {
    bl::ReleaseTradeApi();
    return state.SkipWithError("the library's login did not come through");
  }
  PlainCtpClient plain;
  if (!plain.Login(front.front(), "9999", "benchplain", "p")) {
    bl::ReleaseTradeApi();
    return state.SkipWithError("the plain client's login did not come through");
  }
  std::vector<double> lib, base;
  for (auto _ : state) {
    lib.clear();
    base.clear();
    // Order 0 of each is a warm-up, not counted (the library's first order of
    // a login took about 70 ms, the first of a code queuing its rate queries).
    for (int i = 0; i <= kOrders; ++i) {
      std::string sysId;
      auto start = Clock::now();
      if (!plain.OrderAccepted(kCode, kRestingPrice, sysId)) return state.SkipWithError("plain order refused");
      if (i > 0) base.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (!plain.Cancel(kCode, "SHFE", sysId)) return state.SkipWithError("plain cancel failed");

      std::string reportNo;
      start = Clock::now();
      if (bl::SendOrder(kCode, bl::DIRECTION_OPEN_LONG, kRestingPrice, 1, 0) != bl::TRADE_ERROR_NONE)
        return state.SkipWithError("SendOrder refused");
      if (!Poll([&] { return NewWorkingOrder(reportNo); }, std::chrono::seconds(10)))
        return state.SkipWithError("the order never showed in GetOrderData");
      if (i > 0) lib.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (bl::OrderCancel(kCode, reportNo) != bl::TRADE_ERROR_NONE) return state.SkipWithError("OrderCancel refused");
      std::vector<bl::FutureOrderype> list;
      if (!Poll([&] { list.clear(); bl::GetOrderData(list); return list.empty(); }, std::chrono::seconds(10)))
        return state.SkipWithError("the cancelled order stayed");
    }
  }
  bl::ReleaseTradeApi();
  std::error_code ec;
  std::filesystem::remove(config, ec);
  std::filesystem::remove_all(std::filesystem::path(plat::ProgramDir()) / work, ec);
  const double p50 = Percentile(lib, 0.50), p99 = Percentile(lib, 0.99);
  const double plainP50 = Percentile(base, 0.50), plainP99 = Percentile(base, 0.99);
  state.counters["orders"] = static_cast<double>(lib.size());
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  state.counters["max_us"] = Percentile(lib, 1.0);
  state.counters["plain_p50_us"] = plainP50;
  state.counters["plain_p99_us"] = plainP99;
  state.counters["p50_x_plain"] = plainP50 > 0 ? p50 / plainP50 : 0;
  state.counters["p99_x_plain"] = plainP99 > 0 ? p99 / plainP99 : 0;
}
BENCHMARK(BM_SendOrderToAccepted)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A gateway that takes every command and does nothing.
class NullGateway : public TradeBaseClass {
 public:
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand&) override { return 1; }
  void SetCallBack(TradeMsgCallBack callBack) override { callback = std::move(callBack); }
  bool IsLogin() const override { return true; }
  void Relogin() override {}
  TradeMsgCallBack callback;
};

void BM_NullGatewaySendOrder(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("bench-brokerlink-null-" +
                                                                        std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  {
    brokerlink::TradeConfigClass config(folder + "/");
    NullGateway* gateway = nullptr;
    brokerlink::EngineEnvironment env;
    env.makeGateway = [&](int) -> std::unique_ptr<TradeBaseClass> {
      auto made = std::make_unique<NullGateway>();
      gateway = made.get();
      return made;
    };
    env.steadyMs = [] { return std::int64_t{1000000}; };
    env.timeOfDay = [] { return std::string("100000"); };
    env.nowText = [] { return std::string("2025-03-04 10:00:00"); };
    env.config = &config;
    env.startWorkers = false;
    brokerlink::CSpreadTrade engine(std::move(env));
    bl::TradeLoginType login;
    login.strFront = "tcp://127.0.0.1:1";
    login.strBrokerId = "9999";
    login.strUserId = "u01";
    login.strPassword = "pw";
    engine.LoginCtp(login);
    // The login answers: success, account, positions, working orders.
    TradeRspMsg m;
    m.rspMsgType = MSG_LOGIN_SUCCESS;
    gateway->callback(&m);
    TradeAccountInfo account;
    m.rspMsgType = MSG_QRY_ACCOUNT;
    m.pData = &account;
    gateway->callback(&m);
    std::vector<PositionDetailRecord> positions;
    m.rspMsgType = MSG_QRY_POSITION;
    m.pData = &positions;
    gateway->callback(&m);
    std::vector<EntrustData> none;
    m.rspMsgType = MSG_QRY_ENTRUST;
    m.pData = &none;
    m.pData2 = &none;
    gateway->callback(&m);
    engine.TradeDataStep();
    if (engine.GetLoginStatus() != bl::RESPONSE_READY) {
      state.SkipWithError("the engine did not get ready");
    } else {
      int ref = 0;
      for (auto _ : state) {
        benchmark::DoNotOptimize(engine.SendOrder(kCode, 3, 1, 0, ref, false, kRestingPrice));
      }
      state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    }
    engine.LogOut();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_NullGatewaySendOrder)->Unit(benchmark::kNanosecond);

}  // namespace
