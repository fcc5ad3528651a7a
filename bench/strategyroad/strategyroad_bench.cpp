// The road of a strategy order in one process: a quote pushed to strategy
// objects whose module buys on every run, through each object's worker, the
// host's update, the formula and call-back entry 1 into the trading core's
// order entry (Trade_TradeOrder, the model's open limits, TradeOrder) and its
// command step (order reference, command) to a recording gateway's
// SendCommand, in the real account. Reports p50 and p99 of
// push-to-SendCommand (quotes spaced as live ticks are, so every worker
// sleeps when its quote comes) and quotes per second (quotes pushed back to
// back) with 1, 10 and 50 strategies on the quoted contract. Every log line
// of the road is written. BM_AdapterQueueToSendCommand starts one road
// earlier, at the terminal's adapter queue: the data step (latest quote,
// K-line store, the models' feed offering it to the strategies) runs first,
// on the pushing thread while the logic module's data thread sleeps, else on
// the data thread; its quotes alternate with direct pushes in the same run,
// and `vs_direct` is the ratio of the two p50s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "gateways/tradebase.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "plain_road.h"
#include "platform/installdir.h"
#include "platform/logqueue.h"
#include "shell/logic.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runpolicy.h"
#include "testing/suite_test.h"
#include "trading/order_entry.h"
#include "trading/data_step.h"
#include "trading/policy_trade.h"
#include "tradeapi/records.h"
#include "trading/trade_env.h"

namespace {

using Clock = std::chrono::steady_clock;

// A gateway that only notes when each command arrived.
class RecordingGateway final : public TradeBaseClass {
 public:
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand& command) override {
    const size_t n = m_count.load(std::memory_order_relaxed);
    if (command.commandType < 1 || command.commandType > 4) return 0;  // queries are not orders
    if (n < m_at.size()) m_at[n] = Clock::now();
    m_lastRef = command.orderRef;
    m_count.store(n + 1, std::memory_order_release);
    if (n + 1 == m_at.size()) {  // SleepUntilAll's wake-up, once a batch
      m_all.store(1, std::memory_order_release);
      m_all.notify_all();
    }
    return 0;
  }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return true; }
  void Relogin() override {}

  void Expect(size_t orders) {
    m_at.assign(orders, Clock::time_point{});
    m_all.store(0);
    m_count.store(0);
  }
  size_t Count() const { return m_count.load(std::memory_order_acquire); }
  // Sleeps (no spinning, which a count of instructions would take in)
  // until every expected command arrived.
  void SleepUntilAll() const {
    while (m_all.load(std::memory_order_acquire) == 0) m_all.wait(0, std::memory_order_acquire);
  }
  Clock::time_point At(size_t i) const { return m_at[i]; }

 private:
  std::vector<Clock::time_point> m_at;
  std::atomic<size_t> m_count{0};
  std::atomic<int> m_all{0};  // 1 once the expected commands arrived
  int m_lastRef = 0;
};

class Road {
  // Made first and removed last: the throw-away installation the run works in.
  suitetest::TempInstallDir m_install;

 public:
  explicit Road(int strategies, const StrategyWorkerSettings& workers = StrategyWorkerSettings{}) {
    Pm_SetWorkerSettings(workers);
    File_SetLogFilePath("system/error/formula.txt");
    std::filesystem::copy_file(SIGNAL_MODULE, m_install / "demo_C_indicator.so");
    // The modules write their lines into the installation's log, the file
    // the host's lines go to, as in an installation.
    Pm_SetModuleAppFolder(m_install.path());
    Pm_GetPolicyIdTable().strPath = m_install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    // The real account of the trading core, with rb2410 in its contract table
    // and a latest quote, and entry 1 pointing at its order entry.
    m_install.write("config/InstrumentConfigSim.json",
                    "rb2410,SHFE,螺纹钢2410,rb,10,1,20231016,20231016,20241015,20241016,20241018,0.07,0.08,0\n");
    g_pInstrumentClass->ReadInstrumentConfigSim();
    // The contract list of an installation, so that the road finds rb2410's
    // exchange and name as it does in one.
    File_Init(&File_TerminalDataFiles());
    m_install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2410", "valid_instrument": ["rb2410"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.DelTradeObj();
    trade.ClearTradeData();
    trade.SetTradeType(GATEWAY_CTP);
    trade.SetGatewayFactory([this](int) {
      auto gateway = std::make_unique<RecordingGateway>();
      m_gateway = gateway.get();
      return gateway;
    });
    if (trade.GetTradeObj() == nullptr) return;
    // The contract's commission and margin rates, as the broker's first
    // answers leave them in a logged-in account (the recording gateway
    // answers no query, so orders would otherwise queue them again and again).
    InstrumentRateInfo rates;
    rates.strCode = "rb2410";
    trade.PushCommision(rates);
    trade.PushMargin(rates);
    Trade_SetCanTrade(true);
    tradeEnv = ENV_REAL;
    Trade_InstallOrderEntry();

    AutoTradeParam param;
    param.strCode = "rb2410";
    param.strPolicyModel = "road";
    param.hrType = REAL_DATA;
    param.emTradeMode = 1;
    for (int i = 0; i < strategies; ++i) {
      auto policy = std::make_unique<RunPolicyClass>();
      policy->SetAutoTradeParam(param);
      if (policy->CreateFormula(kDemoIndicatorName, 60, false) < 0) return;
      TickValue bar;
      std::strcpy(bar.instrumentCode, "rb2410");
      bar.tradeTime = 1.7e9;
      bar.open = bar.high = bar.low = bar.close = 3500;
      Kline_AppendKbar(policy->KlineKey(), bar);
      if (!policy->StartPolicyByTime(0, 0, false)) return;
      m_policies.push_back(std::move(policy));
    }
    m_quote = quotefeed::EmptyQuote();
    std::strcpy(m_quote.instrumentCode, "rb2410");
    m_quote.close = 3500;
    m_quote.bidPrice[0] = 3499;
    m_quote.askPrice[0] = 3501;
    m_quote.tradeTime = 1.7e9;
    DataClass_Instance().SetTick(m_quote);
    ok = true;
  }
  ~Road() {
    m_policies.clear();
    Pm_SetWorkerSettings(StrategyWorkerSettings{});
    Pm_SetTradeOrderFun(nullptr);
    Pm_Release();
    Pm_SetModuleAppFolder("");
    tradeEnv = ENV_NONE;
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.DelTradeObj();
    trade.SetGatewayFactory(nullptr);
    trade.ClearTradeData();
    g_pInstrumentClass->Clear();
    CFuturesInstrumentInfo::Reset();
    Trade_GetSoundPlayer().Queue().Clear();
    File_SetLogFilePath("");
  }

  // The installation's folder of log files.
  std::string LogFolder() const { return m_install / "system/error"; }
  // The road's quote at `time`, as Push offers it.
  QuoteRecord QuoteAt(double time) const {
    QuoteRecord quote = m_quote;
    quote.tradeTime = time;
    return quote;
  }

  // Offers one quote to every strategy, as the model layer does; the time it was pushed.
  Clock::time_point Push(double time) {
    m_quote.tradeTime = time;
    const auto t0 = Clock::now();
    Offer(m_quote);
    return t0;
  }
  void Offer(const QuoteRecord& quote) {
    QuoteFanOut fanOut;
    for (auto& policy : m_policies) fanOut.Offer(*policy, quote);
    fanOut.Wake();
  }
  // The same quote queued for the logic module's data thread instead.
  Clock::time_point PushToAdapterQueue(LogicClass& logic, double time) {
    m_quote.tradeTime = time;
    const auto t0 = Clock::now();
    logic.PushAdapterQuote(m_quote);
    return t0;
  }

  // Drops what the road queued for the terminal's other threads (order
  // sounds; the sound thread does not run here) and empties the log once it
  // is over 16 MB, so long runs do not fill the disk (appends go on at the
  // new end; only the size is asked, no times, as the log's writers do).
  void Drain() const {
    Trade_GetSoundPlayer().Queue().Clear();
    const std::string log = m_install / "system/error/formula.txt";
    struct statx st {};
    if (::statx(AT_FDCWD, log.c_str(), 0, STATX_SIZE, &st) == 0 && st.stx_size > (16u << 20)) ::truncate(log.c_str(), 0);
  }

  bool ok = false;
  RecordingGateway* m_gateway = nullptr;
  std::vector<std::unique_ptr<RunPolicyClass>> m_policies;

 private:
  QuoteRecord m_quote;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Waits until `count` commands arrived; false after a minute.
bool WaitForCommands(const RecordingGateway& gateway, size_t count) {
  const auto limit = Clock::now() + std::chrono::seconds(60);
  while (gateway.Count() < count)
    if (Clock::now() > limit) return false;
  return true;
}

// One quote a benchmark iteration, 300 us after the previous quote's
// commands: `push(n)` pushes the n-th (from 0) and gives the time it was
// pushed, `take(n, micros)` gets the time from that push to each of the
// `commands` commands it makes, in their order. Stops the run with an error
// when a command does not arrive.
template <typename Push, typename Take>
void SpacedQuotes(benchmark::State& state, Road& road, size_t commands, Push push, Take take) {
  size_t n = 0;
  for (auto _ : state) {
    road.Drain();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    road.m_gateway->Expect(commands);
    const Clock::time_point t0 = push(n);
    if (!WaitForCommands(*road.m_gateway, commands)) {
      state.SkipWithError("an order did not arrive");
      break;
    }
    double last = 0;
    for (size_t i = 0; i < commands; ++i) {
      last = std::chrono::duration<double, std::micro>(road.m_gateway->At(i) - t0).count();
      take(n, last);
    }
    state.SetIterationTime(last / 1e6);
    ++n;
  }
}

// How the workers wait, the second argument of the push-to-command run.
StrategyWorkerSettings Waiting(std::int64_t mode) {
  StrategyWorkerSettings settings;  // 1: the default, a watch learned up to 1 ms
  if (mode == 0) settings.spinLimit = std::chrono::microseconds(0);  // straight to sleep
  if (mode == 2) settings.raisePriority = true;                      // real-time (or nice) workers
  if (mode == 3) settings.watchWhenBusy = true;                      // the learned watch whatever the load
  return settings;
}

// One quote at a time, 300 us after the previous one's commands (the workers
// asleep when it comes, or still watching their queues when they learned
// that quotes come that soon): the time from its push to each strategy's
// command.
void BM_PushToSendCommand(benchmark::State& state) {
  const size_t strategies = static_cast<size_t>(state.range(0));
  Road road(static_cast<int>(strategies), Waiting(state.range(1)));
  if (!road.ok) {
    state.SkipWithError("strategies could not be set up");
    return;
  }
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations) * strategies);
  std::vector<double> pushMicros;  // the quote thread's own share: offering the quote to every strategy
  pushMicros.reserve(static_cast<size_t>(state.max_iterations));
  double time = 1.7e9;
  SpacedQuotes(
      state, road, strategies,
      [&](size_t) {
        const auto t0 = road.Push(time += 0.5);
        pushMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        return t0;
      },
      [&](size_t, double us) { micros.push_back(us); });
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["push_p50_us"] = Percentile(pushMicros, 0.50);
}
BENCHMARK(BM_PushToSendCommand)
    ->ArgNames({"strategies", "wait"})
    ->ArgsProduct({{1, 10, 50}, {0, 1, 2, 3}})
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// As BM_PushToSendCommand (default waiting), every second quote queued at
// the adapter queue: the step (the pushing thread's while the data thread
// sleeps or pauses, else the data thread's), whose models' feed offers it
// to the strategies. The second argument is the contract's subscription
// kinds: 128 the strategies alone (the data thread pauses 1 ms after each
// such quote it steps), 144 also a quote list on screen. The third, `pusher`,
// is 1 for the terminal's road, 0 to hand every quote to the data thread
// (DataStepQueue::SetPusherSteps(false): a wake-up a quote). `pusher_share` is
// the share of adapter quotes the pushing thread stepped, `wakeups_per_quote`
// the data thread's wake-ups an adapter quote, `to_offer_p50_us` the time
// from the push to the step's offer to the strategies.
void BM_AdapterQueueToSendCommand(benchmark::State& state) {
  const size_t strategies = static_cast<size_t>(state.range(0));
  const int kinds = static_cast<int>(state.range(1));
  Road road(static_cast<int>(strategies));
  if (!road.ok) {
    state.SkipWithError("strategies could not be set up");
    return;
  }
  DataClass_Instance().AddSubType("rb2410", kinds);
  // When the step offered the quote to the strategies (on whichever thread).
  std::atomic<Clock::time_point> offeredAt{};
  const int feed = Logic_AddStrategyFeed([&road, &offeredAt](const QuoteRecord& q) {
    offeredAt.store(Clock::now(), std::memory_order_release);
    road.Offer(q);
  });
  LogicClass logic;
  logic.AdapterQueue().SetPusherSteps(state.range(2) != 0);
  logic.StartDataThread();
  std::vector<double> adapter, direct, toOffer;
  adapter.reserve(static_cast<size_t>(state.max_iterations) * strategies);
  direct.reserve(adapter.capacity());
  toOffer.reserve(static_cast<size_t>(state.max_iterations));
  double time = 1.7e9;
  Clock::time_point pushedAt{};
  const auto viaAdapter = [](size_t n) { return n % 2 == 1; };
  SpacedQuotes(
      state, road, strategies,
      [&](size_t n) {
        if (!viaAdapter(n)) return road.Push(time += 0.5);
        pushedAt = road.PushToAdapterQueue(logic, time += 0.5);
        return pushedAt;
      },
      [&](size_t n, double us) {
        if (!viaAdapter(n)) {
          direct.push_back(us);
          return;
        }
        if (adapter.size() % strategies == 0)  // once a quote: its commands have come, so has the offer
          toOffer.push_back(
              std::chrono::duration<double, std::micro>(offeredAt.load(std::memory_order_acquire) - pushedAt).count());
        adapter.push_back(us);
      });
  const DataStepQueue::Counts counts = logic.AdapterQueue().GetCounts();
  logic.StopDataThread();
  Logic_RemoveStrategyFeed(feed);
  DataClass_Instance().RemoveSubType("rb2410", kinds);
  const double a = Percentile(adapter, 0.50), d = Percentile(direct, 0.50);
  state.counters["p50_us"] = a;
  state.counters["p99_us"] = Percentile(adapter, 0.99);
  state.counters["direct_p50_us"] = d;
  state.counters["direct_p99_us"] = Percentile(direct, 0.99);
  state.counters["vs_direct"] = d > 0 ? a / d : 0;
  state.counters["to_offer_p50_us"] = Percentile(toOffer, 0.50);
  const double stepped = static_cast<double>(counts.pusherSteps + counts.dataThreadSteps);
  state.counters["pusher_share"] = stepped > 0 ? static_cast<double>(counts.pusherSteps) / stepped : 0;
  state.counters["wakeups_per_quote"] = stepped > 0 ? static_cast<double>(counts.wakeUps) / stepped : 0;
}
BENCHMARK(BM_AdapterQueueToSendCommand)
    ->ArgNames({"strategies", "kinds", "pusher"})
    ->ArgsProduct({{1, 10, 50}, {128, 144}, {1, 0}})
    ->Iterations(4000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Where the adapter road's extra time goes, without the strategies' feed: a
// quote of one strategy's contract (kinds 144, its K-line store made) queued
// at the adapter queue while the data thread sleeps, so this thread steps it
// (`way` 0: aliases, queue, kinds, latest quote, K-line store), beside the
// data step alone on the same quote (1: Logic_HandleQuote with the kinds)
// and the kinds' look-up alone (2). `idle` 0: back to back (warm caches);
// 1: 300 us idle before each, as the road's quotes come. p50 ns a quote.
void BM_AdapterStepAlone(benchmark::State& state) {
  const std::int64_t way = state.range(0);
  const bool idle = state.range(1) != 0;
  Road road(1);
  if (!road.ok) {
    state.SkipWithError("strategies could not be set up");
    return;
  }
  DataClass_Instance().AddSubType("rb2410", 144);
  LogicClass logic;
  logic.StartDataThread();
  while (!logic.AdapterQueue().DataThreadSleeps()) std::this_thread::yield();
  double time = 1.7e9;
  QuoteRecord quote = road.QuoteAt(time);
  const std::string code = "rb2410";
  std::vector<double> ns;
  ns.reserve(idle ? 4000 : 0);
  for (auto _ : state) {
    quote.tradeTime = time += 0.5;
    if (idle) std::this_thread::sleep_for(std::chrono::microseconds(300));
    const auto t0 = Clock::now();
    if (way == 0) {
      logic.PushAdapterQuote(quote);
    } else if (way == 1) {
      Logic_HandleQuote(quote, static_cast<std::uint32_t>(DataClass_Instance().GetSubTypes(code)));
    } else {
      benchmark::DoNotOptimize(DataClass_Instance().GetSubTypes(code));
    }
    if (idle) {
      const double took = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      ns.push_back(took);
      state.SetIterationTime(took / 1e9);
    }
  }
  const DataStepQueue::Counts counts = logic.AdapterQueue().GetCounts();
  logic.StopDataThread();
  DataClass_Instance().RemoveSubType("rb2410", 144);
  if (idle) state.counters["p50_ns"] = Percentile(ns, 0.50);
  if (way == 0) state.counters["pusher_share"] = static_cast<double>(counts.pusherSteps) /
                                                 static_cast<double>(std::max<std::uint64_t>(1, counts.pusherSteps + counts.dataThreadSteps));
}
BENCHMARK(BM_AdapterStepAlone)
    ->ArgNames({"way", "idle"})
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AdapterStepAlone)
    ->ArgNames({"way", "idle"})
    ->ArgsProduct({{0, 1, 2}, {1}})
    ->Iterations(4000)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

// Quotes pushed back to back: quotes per second until every strategy sent
// its command for each.
void BM_QuoteThroughput(benchmark::State& state) {
  const size_t strategies = static_cast<size_t>(state.range(0));
  constexpr size_t kQuotes = 1000;
  Road road(static_cast<int>(strategies));
  if (!road.ok) {
    state.SkipWithError("strategies could not be set up");
    return;
  }
  double time = 1.7e9;
  for (auto _ : state) {
    state.PauseTiming();
    road.Drain();
    state.ResumeTiming();
    road.m_gateway->Expect(strategies * kQuotes);
    for (size_t q = 0; q < kQuotes; ++q) road.Push(time += 0.5);
    if (!WaitForCommands(*road.m_gateway, strategies * kQuotes)) {
      state.SkipWithError("an order did not arrive");
      break;
    }
  }
  state.counters["quotes_per_s"] = benchmark::Counter(static_cast<double>(kQuotes * state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuoteThroughput)->Arg(1)->Arg(10)->Arg(50)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The plain road beside the host's: the same module on the same bar through a
// plain worker one hand-off away, its order checked, one line written and the
// command handed to the same recording gateway (plain_road.h).
plainroad::PlainRoad::Settings PlainSettings(const Road& road, bool watch) {
  plainroad::PlainRoad::Settings settings;
  settings.modulePath = SIGNAL_MODULE;
  settings.code = "rb2410";
  settings.exchange = "SHFE";
  std::strcpy(settings.bar.instrumentCode, "rb2410");
  settings.bar.tradeTime = 1.7e9;
  settings.bar.open = settings.bar.high = settings.bar.low = settings.bar.close = 3500;
  std::filesystem::create_directories(road.LogFolder());
  settings.logPath = road.LogFolder() + "/plain_orders.txt";
  settings.watch = watch;
  return settings;
}

// As BM_PushToSendCommand with one strategy, quotes 300 us after the previous
// quote's command, in turns of 20 to the host and 20 to the plain road: p50
// and p99 of both in the same run and their ratios (`p50_x_plain`,
// `p99_x_plain`). The first quote of a turn is not counted: it comes after
// the other road's turn, when a watching worker has long gone to sleep.
// The argument is how both wait: 0 straight to sleep (the plain worker on a
// condition variable), 3 the host's learned watch whatever the load beside
// the plain worker's watch of up to 1 ms.
void BM_BesidePlain(benchmark::State& state) {
  const std::int64_t mode = state.range(0);
  Road road(1, Waiting(mode));
  if (!road.ok) {
    state.SkipWithError("strategies could not be set up");
    return;
  }
  std::string error;
  plainroad::PlainRoad plain(PlainSettings(road, mode != 0), *road.m_gateway, error);
  if (!plain.Ok()) {
    state.SkipWithError(("the plain road could not be set up: " + error).c_str());
    return;
  }
  std::vector<double> host, direct;
  host.reserve(static_cast<size_t>(state.max_iterations));
  direct.reserve(host.capacity());
  double time = 1.7e9;
  constexpr size_t kTurn = 20;
  const auto viaPlain = [](size_t n) { return (n / kTurn) % 2 == 1; };
  SpacedQuotes(
      state, road, 1,
      [&](size_t n) {
        if (!viaPlain(n)) return road.Push(time += 0.5);
        const QuoteRecord quote = road.QuoteAt(time += 0.5);
        const auto t0 = Clock::now();
        plain.Push(quote);
        return t0;
      },
      [&](size_t n, double us) {
        if (n % kTurn != 0) (viaPlain(n) ? direct : host).push_back(us);
      });
  const double p50 = Percentile(host, 0.50), p99 = Percentile(host, 0.99);
  const double plainP50 = Percentile(direct, 0.50), plainP99 = Percentile(direct, 0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  state.counters["plain_p50_us"] = plainP50;
  state.counters["plain_p99_us"] = plainP99;
  state.counters["p50_x_plain"] = plainP50 > 0 ? p50 / plainP50 : 0;
  state.counters["p99_x_plain"] = plainP99 > 0 ? p99 / plainP99 : 0;
  state.counters["plain_refused"] = static_cast<double>(plain.Refused() + plain.FailedWrites());
}
BENCHMARK(BM_BesidePlain)
    ->ArgName("wait")
    ->Arg(0)
    ->Arg(3)
    ->Iterations(6000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Instructions of this process's threads in user space from a hardware
// counter (perf_event_open), the threads started after it included; where the
// kernel gives no counter, Ok() is false and Why() says why.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.inherit = 1;  // threads made later count too, added when they end
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    m_fd = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    if (m_fd < 0) m_why = std::strerror(errno);
  }
  ~InstructionCounter() {
    if (m_fd >= 0) ::close(m_fd);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  bool Ok() const { return m_fd >= 0; }
  const std::string& Why() const { return m_why; }
  // Counting on and off for this thread and the threads made since.
  void Start() {
    if (m_fd >= 0) ::ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
  }
  void Stop() {
    if (m_fd >= 0) ::ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
  }
  // The count so far; the threads that still run are not in it yet.
  std::uint64_t Read() const {
    std::uint64_t value = 0;
    if (m_fd < 0 || ::read(m_fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return 0;
    return value;
  }

 private:
  int m_fd = -1;
  std::string m_why;
};

// Quotes for BM_QuoteCount: STRATEGYROAD_QUOTES, else 2,000.
size_t CountedQuotes() {
  const char* text = std::getenv("STRATEGYROAD_QUOTES");
  const long long n = text != nullptr ? std::atoll(text) : 0;
  return n > 0 ? static_cast<size_t>(n) : 2000;
}

// A fixed number of quotes (STRATEGYROAD_QUOTES) through one strategy of the
// host (path 0) or through the plain road (path 1): queued while the worker
// sleeps, then one wake-up, so the worker runs them one after the other as it
// does a steady stream, its queue's lock never waited for; this thread sleeps
// until the last command. Nothing spins, so a whole-process count of
// instructions (callgrind) or of system calls (strace) of two runs with
// different numbers of quotes gives the cost of a quote
// (bench/strategyroad/count.sh). Where the kernel has hardware counters the
// run reports `instructions_per_quote` itself.
void BM_QuoteCount(benchmark::State& state) {
  const bool viaPlain = state.range(0) == 1;
  const size_t quotes = CountedQuotes();
  InstructionCounter counter;  // before the workers start, so they count
  double instructions = 0;
  {
    Road road(viaPlain ? 0 : 1, Waiting(0));
    if (road.m_gateway == nullptr || (!viaPlain && !road.ok)) {
      state.SkipWithError("strategies could not be set up");
      return;
    }
    std::string error;
    std::unique_ptr<plainroad::PlainRoad> plain;
    if (viaPlain) {
      plain = std::make_unique<plainroad::PlainRoad>(PlainSettings(road, false), *road.m_gateway, error);
      if (!plain->Ok()) {
        state.SkipWithError(("the plain road could not be set up: " + error).c_str());
        return;
      }
    }
    double time = 1.7e9;
    const auto push = [&] {
      if (viaPlain) {
        plain->Push(road.QuoteAt(time += 0.5));
      } else {
        road.Push(time += 0.5);
      }
    };
    // A few quotes first: the first orders of a run make what later ones reuse.
    road.m_gateway->Expect(16);
    for (int q = 0; q < 16; ++q) push();
    road.m_gateway->SleepUntilAll();
    for (auto _ : state) {
      road.Drain();
      road.m_gateway->Expect(quotes);
      // The worker is asleep well before this (it sleeps once idle).
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      counter.Start();
      std::shared_ptr<QuoteQueue> sleeping;
      for (size_t q = 0; q < quotes; ++q) {
        const QuoteRecord quote = road.QuoteAt(time += 0.5);
        if (viaPlain) {
          plain->PushQuiet(quote);
        } else if (auto queue = road.m_policies.front()->PushQuiet(quote)) {
          sleeping = std::move(queue);
        }
      }
      if (viaPlain) {
        plain->Wake();
      } else if (sleeping) {
        sleeping->Notify();
      }
      road.m_gateway->SleepUntilAll();
      counter.Stop();
      // The lines the road queued are made and written by the log's thread,
      // as in a steady run, not by this thread when the road is taken down
      // (which writes what still waits): count.sh counts the log's thread
      // apart from the road's.
      for (int wait = 0; wait < 5000 && plat::LogQueueWaiting(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }  // the workers end here, and their counts join the counter's
  state.counters["quotes"] = static_cast<double>(quotes);
  if (counter.Ok()) {
    instructions = static_cast<double>(counter.Read());
    state.counters["instructions_per_quote"] =
        instructions / static_cast<double>(quotes * static_cast<size_t>(state.iterations()));
  } else {
    state.SetLabel("instructions n/a (perf_event_open: " + counter.Why() + ")");
  }
}
BENCHMARK(BM_QuoteCount)->ArgName("path")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
