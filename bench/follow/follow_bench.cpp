// The copy-trading program's follow road on loopback: simfront holds a main
// account and 20 followed accounts, suitesrv serves mdgen's sample ticks on
// its tick server (the latest-quote route the engine prices with). The
// program's registry logs them in through the suite's CTP gateways and its
// follow engine copies each followed fill into an order of the main account,
// writing both records into documentary.db; beside it, in the same run and
// fill by fill alternately, the plain road (plain_follow.h) copies the fills
// of a followed account of its own into a main account of its own.
//
// A sample: a followed order placed at simfront through its control port
// (resting), then filled there (untimed); timed from the fill's arrival in
// this process (the followed gateway's call-back) to the first message of
// the main account's order it became (its gateway's call-back): the order's
// way to simfront and back is in both roads' figures.
//
// BM_FollowLatency/check:0 with the periodic check idle (outside trading
// hours); /check:1 with the check asking the 20 followed accounts' funds
// back to back (50 ms apart, the next check at once) the whole run.
// BM_FollowBurst: 50 orders of the 20 accounts placed, then filled back to
// back; from the first fill's arrival to the first message of the 50th follow
// order, beside 50 fills of the plain road's followed account.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "gateways/factory.h"
#include "marketdata/dataserver.h"
#include "mirrordesk/logic/follow_engine.h"
#include "mirrordesk/logic/follow_store.h"
#include "plain_follow.h"
#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFollowed = 20;
constexpr int kSamples = 300;  // of each road a run, after kWarmUp uncounted ones
constexpr int kWarmUp = 5;
constexpr int kBurst = 50;

std::string Accounts() {
  std::string text = R"({"accounts":[{"broker":"9999","user":"m1","password":"pm","preBalance":10000000000},)"
                     R"({"broker":"9999","user":"pm","password":"pp","preBalance":10000000000},)"
                     R"({"broker":"9999","user":"pf","password":"pf","preBalance":10000000000})";
  for (int i = 1; i <= kFollowed; ++i)
    text += R"(,{"broker":"9999","user":"f)" + std::to_string(i) + R"(","password":"p","preBalance":10000000000})";
  return text + "]}";
}

// rb2505 without price limits: mdgen's sample week leaves the shipped band.
const char* kInstruments =
    R"({"instruments":[{"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","product":"rb",)"
    R"("productClass":"1","multiple":10,"tick":1,"preSettlement":3500,"longMargin":0.1,"shortMargin":0.11,)"
    R"("expireDate":"20250515","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,)"
    R"("closeTodayByMoney":0.0001}}]})";

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// Arrival times of one road's followed fills and of its main account's orders (first message of each reference).
struct Stamps {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Clock::time_point> fills;
  std::map<int, Clock::time_point> orders;

  void Fill() {
    const auto now = Clock::now();
    std::lock_guard hold(lock);
    fills.push_back(now);
    changed.notify_all();
  }
  void Order(int ref) {
    const auto now = Clock::now();
    std::lock_guard hold(lock);
    orders.emplace(ref, now);
    changed.notify_all();
  }
  std::size_t FillCount() {
    std::lock_guard hold(lock);
    return fills.size();
  }
  // Waits for order `ref`; its time after fill number `fill`, in microseconds (-1: it never came).
  double Latency(std::size_t fill, int ref, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock hold(lock);
    if (!changed.wait_for(hold, limit, [&] { return fills.size() > fill && orders.count(ref); })) return -1;
    return std::chrono::duration<double, std::micro>(orders[ref] - fills[fill]).count();
  }
};

struct Road {
  suitetest::TempInstallDir install;
  suitetest::SimFront front;
  suitetest::SuiteServer server;
  Stamps engineStamps, plainStamps;
  std::unique_ptr<FollowStore> store;
  std::unique_ptr<CAccountRegistry> registry;
  std::unique_ptr<CFollowEngine> engine;
  std::unique_ptr<PlainFollow> plain;
  std::string error;
  int nextOwnRef = 1;

  static suitetest::SimFront::Options FrontOptions() {
    suitetest::SimFront::Options o;
    o.files["accounts.json"] = Accounts();
    o.files["instruments.json"] = kInstruments;
    return o;
  }

  explicit Road(bool periodicCheck) : front(FrontOptions()) {
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/decumentary.txt");
    // mdgen's sample market data, the tick server's latest quotes of it.
    const plat::SpawnResult gen = plat::StartProcess(suitetest::BuiltProgram("mdgen"), {"--server", server.dataDir()});
    if (!gen.ok() || plat::WaitProcess(gen.pid).value_or(-1) != 0) {
      error = "mdgen failed";
      return;
    }
    File_SetTickServer("127.0.0.1", std::to_string(server.port("tick")));
    fs::create_directories(install / "user/q1");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/documentary.db",
                  install / "user/q1/documentary.db");
    store = std::make_unique<FollowStore>("q1", nullptr);
    if (store->Qry_OpenDb() != 1) {
      error = "documentary.db did not open";
      return;
    }
    CAccountRegistry::Services r;
    r.makeGateway = [] { return Gateway_Create(GATEWAY_CTP); };
    r.tradeServer = [this](const std::string&, std::string& f, std::string& b) {
      f = front.front();
      b = "9999";
      return true;
    };
    r.onTrade = [this](const std::string& key, const TradeRspMsg& m) {
      if (key != "q1") engineStamps.Fill();
      engine->OnTrade(key, m);
    };
    r.onOrderMessage = [this](const std::string& key, const TradeRspMsg& m) {
      if (key != "q1") return;
      if (m.orderRef > kFollowRefBase) engineStamps.Order(m.orderRef);
      engine->OnMainOrderMessage(m);
    };
    r.log = [](const char* function, const std::string& line) { Log_Default(function, "%s\n", line.c_str()); };
    registry = std::make_unique<CAccountRegistry>(std::move(r), "q1");
    // The program's services (apps/mirrordesk/ui/compose.cpp): the latest quote from the tick server.
    CFollowEngine::Services e;
    e.registry = registry.get();
    const bool noDb = std::getenv("FOLLOW_BENCH_NODB") != nullptr;
    const bool noLog = std::getenv("FOLLOW_BENCH_NOLOG") != nullptr;
    e.addRev = [this, noDb](const TradeDataRecord& t) { return noDb ? 1 : store->Qry_AddDataToRevTradeData(t); };
    e.addSend = [this, noDb](const TradeDataRecord& t) { return noDb ? 1 : store->Qry_AddDataToSendTradeData(t); };
    e.sendStateChanged = [this](const TradeDataRecord& t) { store->Qry_SetSendTradeState(t); };
    e.quote = [](const std::string& code, FollowQuote& q) {
      std::map<std::string, std::vector<QuoteRecord>> ticks;
      if (!Data_GetLastestTickData(code, ticks)) return false;
      auto it = ticks.find(code);
      if (it == ticks.end() || it->second.empty()) return false;
      const QuoteRecord& t = it->second.size() > 1 ? it->second[1] : it->second[0];
      q = {t.bidPrice[0], t.askPrice[0], t.upperLimit, t.lowerLimit};
      return true;
    };
    e.priceTick = [](const std::string&) { return 1.0; };
    e.exchange = [](const std::string&) { return std::string("SHFE"); };
    e.tradingTime = [periodicCheck] { return periodicCheck; };
    if (!noLog)
      e.log = [](const char* function, const std::string& line) { Log_Default(function, "%s\n", line.c_str()); };
    if (periodicCheck) {
      e.checkPaceMs = 50;
      e.checkIntervalMs = 0;
    }
    engine = std::make_unique<CFollowEngine>(std::move(e));
    registry->Start();
    engine->Qry_Init({}, {});
    registry->Qry_StartMainTrade(front.front(), "9999", "m1", "pm");
    for (int i = 1; i <= kFollowed; ++i) {
      UserRow row;
      row.strFutCom = "SimCo";
      row.strId = "f" + std::to_string(i);
      row.strPwd = "p";
      row.emDirection = 18;  // opens and closes
      row.emOperate = 10;    // the same side
      row.emType = 5;        // fixed lots
      row.nHandnum = 1;
      if (!registry->Qry_AddUser(row, true)) {
        error = "a followed account was not added";
        return;
      }
      registry->Qry_SetPause(row.strId, false);
    }
    const bool in = suitetest::WaitUntil(
        [&] {
          for (int i = 1; i <= kFollowed; ++i)
            if (!registry->Qry_IsLogin("f" + std::to_string(i))) return false;
          UserLoginInfo main;
          return registry->MainLoggedIn() && registry->Entry("q1", main) && main.bPositionsUpdated;
        },
        std::chrono::seconds(120));
    if (!in) {
      error = "the accounts did not log in";
      return;
    }
    plain = std::make_unique<PlainFollow>([this] { plainStamps.Fill(); }, [this](int ref) { plainStamps.Order(ref); });
    if (!plain->Start({front.front(), "9999", "pf", "pf"}, {front.front(), "9999", "pm", "pp"}, 60)) {
      error = "the plain road's accounts did not log in";
      return;
    }
  }

  ~Road() {
    plain.reset();
    engine.reset();
    registry.reset();
    File_SetLogFilePath("");
  }

  // A resting order of `user`'s own software at simfront (buys below the
  // market, sells above); its OrderSysID, "" when refused.
  std::string Place(const std::string& user, bool buy) {
    const std::string reply = front.Control(
        R"({"cmd":"order","broker":"9999","user":")" + user + R"(","f":{"InstrumentID":"rb2505","Direction":")" +
        (buy ? "0" : "1") + R"(","CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":)" +
        (buy ? "3490" : "3510") + R"(,"VolumeTotalOriginal":1,"OrderRef":")" + std::to_string(nextOwnRef++) + R"("}})");
    Json::Value v;
    std::istringstream in(reply);
    if (reply.find("\"ok\":true") == std::string::npos || !(in >> v)) return {};
    return v["OrderSysID"].asString();
  }
  bool Fill(const std::string& sysId, bool buy) {
    const std::string reply = front.Control(R"({"cmd":"fill","orderSysID":")" + sysId +
                                            R"(","volume":1,"price":)" + (buy ? "3490" : "3510") + "}");
    return reply.find("\"ok\":true") != std::string::npos;
  }
};

void SetLatencyCounters(benchmark::State& state, const std::vector<double>& road, const std::vector<double>& base) {
  const double p50 = Percentile(road, 0.50), p99 = Percentile(road, 0.99);
  const double plainP50 = Percentile(base, 0.50), plainP99 = Percentile(base, 0.99);
  state.counters["fills"] = static_cast<double>(road.size());
  state.counters["p50_ms"] = p50 / 1000;
  state.counters["p99_ms"] = p99 / 1000;
  state.counters["max_ms"] = Percentile(road, 1.0) / 1000;
  state.counters["plain_p50_ms"] = plainP50 / 1000;
  state.counters["plain_p99_ms"] = plainP99 / 1000;
  state.counters["p50_x_plain"] = plainP50 > 0 ? p50 / plainP50 : 0;
  state.counters["p99_x_plain"] = plainP99 > 0 ? p99 / plainP99 : 0;
}

void BM_FollowLatency(benchmark::State& state) {
  const bool check = state.range(0) != 0;
  Road road(check);
  if (!road.error.empty()) return state.SkipWithError(road.error.c_str());
  // The tick server's answer alone.
  std::vector<double> quote;
  for (int i = 0; i < 50; ++i) {
    std::map<std::string, std::vector<QuoteRecord>> ticks;
    const auto start = Clock::now();
    Data_GetLastestTickData("rb2505", ticks);
    quote.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const std::size_t queriesBefore = road.front.Requests("ReqQryTradingAccount").size();
  std::vector<double> engine, plain;
  for (auto _ : state) {
    for (int i = 0; i < kWarmUp + kSamples; ++i) {
      const bool buy = i % 2 == 0;
      // The engine's road: a fill of followed account f<n>.
      std::string sysId = road.Place("f" + std::to_string(1 + i % kFollowed), buy);
      if (sysId.empty()) return state.SkipWithError("a followed order was refused");
      std::size_t fill = road.engineStamps.FillCount();
      int ref = road.engine->NextOrderRef();
      if (!road.Fill(sysId, buy)) return state.SkipWithError("a fill was refused");
      double us = road.engineStamps.Latency(fill, ref);
      if (us < 0) return state.SkipWithError("a follow order never came");
      if (i >= kWarmUp) engine.push_back(us);
      // The plain road's: a fill of its followed account.
      sysId = road.Place("pf", buy);
      if (sysId.empty()) return state.SkipWithError("a plain followed order was refused");
      fill = road.plainStamps.FillCount();
      ref = road.plain->NextOrderRef();
      if (!road.Fill(sysId, buy)) return state.SkipWithError("a plain fill was refused");
      us = road.plainStamps.Latency(fill, ref);
      if (us < 0) return state.SkipWithError("a plain follow order never came");
      if (i >= kWarmUp) plain.push_back(us);
    }
  }
  SetLatencyCounters(state, engine, plain);
  state.counters["quote_p50_ms"] = Percentile(quote, 0.5) / 1000;
  state.counters["funds_queries"] =
      static_cast<double>(road.front.Requests("ReqQryTradingAccount").size() - queriesBefore);
  std::vector<TradeDataRecord> sent;
  road.engine->Qry_GetSendTradeData(sent);
  state.counters["refused"] = static_cast<double>(
      std::count_if(sent.begin(), sent.end(), [](const TradeDataRecord& r) { return r.strState != kFollowSent; }));
}
BENCHMARK(BM_FollowLatency)->ArgName("check")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 fills from first arrival to the last follow order's first message, in milliseconds (-1: not all came).
double Burst(Road& road, Stamps& stamps, const std::function<std::string(int)>& account,
             const std::function<int()> nextRef, double& fireMs) {
  std::vector<std::string> orders;
  for (int i = 0; i < kBurst; ++i) {
    orders.push_back(road.Place(account(i), i % 2 == 0));
    if (orders.back().empty()) return -1;
  }
  const std::size_t first = stamps.FillCount();
  const int last = nextRef() + kBurst - 1;
  const auto start = Clock::now();
  for (int i = 0; i < kBurst; ++i)
    if (!road.Fill(orders[i], i % 2 == 0)) return -1;
  fireMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double us = stamps.Latency(first, last, std::chrono::seconds(60));
  return us < 0 ? -1 : us / 1000;
}

void BM_FollowBurst(benchmark::State& state) {
  Road road(false);
  if (!road.error.empty()) return state.SkipWithError(road.error.c_str());
  std::vector<double> engine, plain, fire;
  for (auto _ : state) {
    double fireMs = 0;
    const double ms = Burst(
        road, road.engineStamps, [](int i) { return "f" + std::to_string(1 + i % kFollowed); },
        [&] { return road.engine->NextOrderRef(); }, fireMs);
    if (ms < 0) return state.SkipWithError("the engine's burst did not come through");
    engine.push_back(ms);
    fire.push_back(fireMs);
    const double plainMs = Burst(
        road, road.plainStamps, [](int) { return std::string("pf"); }, [&] { return road.plain->NextOrderRef(); },
        fireMs);
    if (plainMs < 0) return state.SkipWithError("the plain road's burst did not come through");
    plain.push_back(plainMs);
  }
  const double median = Percentile(engine, 0.5), plainMedian = Percentile(plain, 0.5);
  state.counters["burst_ms"] = median;
  state.counters["burst_max_ms"] = Percentile(engine, 1.0);
  state.counters["plain_burst_ms"] = plainMedian;
  state.counters["burst_x_plain"] = plainMedian > 0 ? median / plainMedian : 0;
  state.counters["fire_ms"] = Percentile(fire, 0.5);
}
BENCHMARK(BM_FollowBurst)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
