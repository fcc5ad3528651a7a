// The library's market-data client (CtpHq: the CTP library's thread queues,
// the receiving thread converts and calls back) beside a plain client of the
// same CTP-shaped market-data interface that counts in OnRtnDepthMarketData,
// both at simfront's market-data front, fed by its control command "mdFeed".
// In each run the plain client takes one feed alone, then the library's
// client the same feed alone (at the same simfront), so neither holds the
// other back.
// - BM_SendToCallback (1k, 10k records a second): the front makes each record
//   of its quote and writes its send time into it (Turnover, microseconds since
//   1970): p99_us and plain_p99_us, send to callback.
// - BM_Throughput (50k, 100k a second and 0, as fast as the client takes them):
//   the front sends the lines of a file of 10,000 depth lines laid in its data
//   folder in turn as they stand (it spends nothing on them).
// Counters: ticks_per_s and plain_ticks_per_s (ticks over the time from the
// first to the last one received), x_plain (their ratio), the library client's
// queue_high (records queued at most) and dropped, ticks (the library client's).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "brokerlink/engine/ctp_hq.h"
#include "ctpapi/md_api.h"
#include "testing/simfront.h"

namespace {

using Clock = std::chrono::steady_clock;

double NowUs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// What one client received: written by its callback thread only, read once
// `ticks` says every record came.
struct Received {
  std::vector<double> us;  // send to callback, when the records carry their send time
  Clock::time_point first{}, last{};
  std::atomic<long> ticks{0};
  Received() { us.reserve(300000); }
  void Add(double sentUs) {
    const auto now = Clock::now();
    if (sentUs > 0) us.push_back(NowUs() - sentUs);
    if (ticks.load(std::memory_order_relaxed) == 0) first = now;
    last = now;
    ticks.fetch_add(1, std::memory_order_release);
  }
  double PerSecond() const {
    const double seconds = std::chrono::duration<double>(last - first).count();
    return seconds > 0 ? static_cast<double>(ticks - 1) / seconds : 0;
  }
  double P99() {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, static_cast<size_t>(us.size() * 0.99))];
  }
};

// The plain client: the same interface, counting on the CTP library's thread.
class PlainMd : public CThostFtdcMdSpi {
 public:
  PlainMd(const std::string& front, Received& seen)
      : seen(seen), m_api(CThostFtdcMdApi::CreateFtdcMdApi("", false, false)) {
    m_api->RegisterSpi(this);
    m_front = front;
    m_api->RegisterFront(m_front.data());
    m_api->Init();
  }
  ~PlainMd() override {
    m_api->RegisterSpi(nullptr);
    m_api->Release();
  }
  void OnFrontConnected() override {
    CThostFtdcReqUserLoginField login{};
    m_api->ReqUserLogin(&login, 0);
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override {
    char code[] = "rb2505";
    char* codes[] = {code};
    m_api->SubscribeMarketData(codes, 1);
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override {
    subscribed = true;
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override { seen.Add(d->Turnover); }
  std::atomic<bool> subscribed{false};
  Received& seen;

 private:
  CThostFtdcMdApi* m_api;
  std::string m_front;
};

int Subscribers(const suitetest::SimFront& front) {
  const std::string reply = front.Control(R"({"cmd":"mdSubscribers","code":"rb2505"})");
  const size_t at = reply.find("\"count\":");
  return at == std::string::npos ? 0 : std::atoi(reply.c_str() + at + 8);
}

// The feed file in simfront's data folder: 10,000 depth lines of rb2505 as
// its front writes them, the price moving.
void WriteFeedFile(const suitetest::SimFront& front) {
  std::FILE* out = std::fopen((front.dataDir() + "/feed.jsonl").c_str(), "w");
  if (!out) return;
  for (int i = 0; i < 10000; ++i) {
    const double last = 3500 + i % 50;
    std::fprintf(out,
                 "{\"cb\":\"OnRtnDepthMarketData\",\"f\":{\"ActionDay\":\"20261231\",\"AskPrice1\":%.1f,"
                 "\"AskVolume1\":10,\"AveragePrice\":35000.0,\"BidPrice1\":%.1f,\"BidVolume1\":10,"
                 "\"ExchangeID\":\"SHFE\",\"ExchangeInstID\":\"rb2505\",\"HighestPrice\":3549.0,"
                 "\"InstrumentID\":\"rb2505\",\"LastPrice\":%.1f,\"LowerLimitPrice\":3255.0,\"LowestPrice\":3500.0,"
                 "\"OpenInterest\":1000.0,\"OpenPrice\":3500.0,\"PreClosePrice\":3500.0,\"PreOpenInterest\":1000.0,"
                 "\"PreSettlementPrice\":3500.0,\"SettlementPrice\":3500.0,\"TradingDay\":\"20261231\","
                 "\"Turnover\":%.1f,\"UpdateMillisec\":%d,\"UpdateTime\":\"10:00:%02d\",\"UpperLimitPrice\":3745.0,"
                 "\"Volume\":%d}}\n",
                 last + 1, last - 1, last, 35000.0 * (i + 1), i % 1000, i / 1000 % 60, i + 1);
  }
  std::fclose(out);
}

// One feed of `count` records at `rate` to the one subscribed client: from
// the file (`file`) or made by the front with their send time; false when not
// all came.
bool Feed(const suitetest::SimFront& front, int rate, int count, bool file, Received& got) {
  const std::string source =
      file ? R"("file":"feed.jsonl")" : R"("last":3500,"bid":3499,"ask":3501,"stamp":"Turnover")";
  const std::string reply = front.Control(R"({"cmd":"mdFeed","code":"rb2505",)" + source + R"(,"count":)" +
                                          std::to_string(count) + R"(,"rate":)" + std::to_string(rate) + "}");
  if (reply.find("\"ok\":true") == std::string::npos) {
    std::fprintf(stderr, "brokerlinkmd: the feed was refused: %s\n", reply.c_str());
    return false;
  }
  const auto end = Clock::now() + std::chrono::seconds(60) +
                   std::chrono::milliseconds(count * 1000LL / std::max(rate, 1000));
  while (got.ticks.load(std::memory_order_acquire) < count && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return got.ticks.load(std::memory_order_acquire) == count;
}

void Run(benchmark::State& state, bool file) {
  const int rate = static_cast<int>(state.range(0));  // records a second, 0: as fast as taken
  const int count = rate == 0 ? 300000 : std::min(rate * 3, 300000);
  for (auto _ : state) {
    suitetest::SimFront front;
    if (file) WriteFeedFile(front);
    const auto ready = Clock::now() + std::chrono::seconds(30);
    // The plain client alone.
    Received plainGot;
    {
      PlainMd plain(front.mdFront(), plainGot);
      while (!(plain.subscribed && Subscribers(front) == 1) && Clock::now() < ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!Feed(front, rate, count, file, plainGot)) state.SkipWithError("the plain client missed records");
    }
    while (Subscribers(front) != 0 && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The library's client alone, the same feed.
    const std::string work = (std::filesystem::temp_directory_path() / ("bench_md_" + std::to_string(::getpid())))
                                 .string() + "/";
    std::filesystem::create_directories(work + "temp");
    Received lib;
    {
      brokerlink::CtpHq hq(work);
      hq.Connect(front.mdFront(), [&](BrokerlinkApi::TickData* t, std::string*) {
        if (t) lib.Add(file ? 0 : t->turnover);
      }, 3);
      while (!hq.IsLogin() && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      while (!hq.SubCode("rb2505") && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      while (Subscribers(front) != 1 && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!Feed(front, rate, count, file, lib)) state.SkipWithError("the library's client missed records");
      state.counters["ticks_per_s"] = lib.PerSecond();
      state.counters["plain_ticks_per_s"] = plainGot.PerSecond();
      state.counters["x_plain"] = plainGot.PerSecond() > 0 ? lib.PerSecond() / plainGot.PerSecond() : 0;
      if (!file) {
        state.counters["p99_us"] = lib.P99();
        state.counters["plain_p99_us"] = plainGot.P99();
      }
      state.counters["queue_high"] = static_cast<double>(hq.QueueHigh());
      state.counters["dropped"] = static_cast<double>(hq.Dropped());
      state.counters["ticks"] = static_cast<double>(lib.ticks);
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
}

void BM_SendToCallback(benchmark::State& state) { Run(state, false); }
void BM_Throughput(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SendToCallback)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Throughput)->Arg(50000)->Arg(100000)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
